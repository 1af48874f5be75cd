#include "LiveLogging.h"

Q_LOGGING_CATEGORY(lcLive, "tavrin.live", QtWarningMsg)
