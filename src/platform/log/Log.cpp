#include "platform/log/Log.h"

namespace sld {

Q_LOGGING_CATEGORY(lcSldplay, "sldplay")

} // namespace sld
