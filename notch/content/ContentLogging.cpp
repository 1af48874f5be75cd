#include "ContentLogging.h"

Q_LOGGING_CATEGORY(lcContent, "tavrin.content", QtWarningMsg)
