// The export that accepts anything and does nothing: it keeps a slot of the
// interface that older callers still resolve by name.
#include "zarada_64.h"

ZARADA_API void* tricktrackdonald(void* /*anything*/) { return nullptr; }
