#include "platform/log/Log.h"

namespace sld {

Q_LOGGING_CATEGORY(lcSldplay, "sldplay")
Q_LOGGING_CATEGORY(lcClip, "sldplay.clip", QtWarningMsg)

} // namespace sld
