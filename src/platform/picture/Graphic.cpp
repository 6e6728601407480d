#include "platform/picture/Graphic.h"
