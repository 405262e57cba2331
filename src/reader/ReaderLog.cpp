/*
 * Defines the reader log category; debug messages are off by default.
 */
#include "reader/ReaderLog.h"

Q_LOGGING_CATEGORY(lcReader, "quarvel.reader", QtInfoMsg)
