#include "platform/tempfile/TempFile.h"
// FIXME: implementation follows.
