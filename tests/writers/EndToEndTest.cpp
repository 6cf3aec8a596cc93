#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <gtest/gtest.h>
