#pragma once

// CNoticeFile lives with the rest of the notices core; this keeps older includes building.
#include "marvik/notices/noticefile.h"
