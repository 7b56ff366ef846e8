// The object editor.
#include "editing/editor.h"

namespace sl {

// FIXME: the editor's commands are not built yet; every key passes through unchanged.
void EditObjekt(Objekt& /*objekt*/, std::uint8_t& /*key*/, const Spielfeld& /*spielfeld*/) {}

}  // namespace sl
