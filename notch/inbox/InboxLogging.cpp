#include "InboxLogging.h"

Q_LOGGING_CATEGORY(lcInbox, "tavrin.inbox", QtWarningMsg)
