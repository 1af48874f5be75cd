#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "tavrin.app", QtWarningMsg)
