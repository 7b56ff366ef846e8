// The bell: character 7 on the standard output.
#pragma once

namespace sl {

void Bell();

// Whether the bell sounds; a batch command that reports its findings as text quiets it.
enum class BellMode { Rings, Quiet };
void SetBellMode(BellMode mode);

}  // namespace sl
