// The bell: character 7 on the standard output.
#pragma once

namespace sl {

void Bell();

}  // namespace sl
