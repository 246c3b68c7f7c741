#include <gtest/gtest.h>
#include "server/Request.h"
TEST(Request, Placeholder) { EXPECT_TRUE(std::holds_alternative<server::Refusal>(server::decodeRequest("x"))); }
