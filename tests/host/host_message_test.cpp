// The wire format of host calls and answers.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host_message.h"

using namespace plat;

// Pins the JSON exchanged with a host in both directions. EncodeHostCall() turns a name and typed
// arguments into one object, while ParseHostMessage() turns a line into a message or an error that
// names the fault. Most calls are compared as exact text, but errors only by a fragment, so the
// wording around it may change.
TEST(HostWire, EncodesEveryArgumentKind) {
  EXPECT_EQ(EncodeHostCall("showRwAd", {HostArg::Text("fh_video")}), R"({"call":"showRwAd","args":[{"s":"fh_video"}]})");
  EXPECT_EQ(EncodeHostCall("showBanner", {}), R"({"call":"showBanner","args":[]})");
  // Each argument is an object whose single key tells its type. 9000000000 does not fit in 32
  // bits, so it shows that array elements keep their full width.
  EXPECT_EQ(EncodeHostCall("m", {HostArg::Int(-1), HostArg::Bool(true), HostArg::LongArray({0, 9000000000LL})}),
            R"({"call":"m","args":[{"i":-1},{"b":true},{"l":[0,9000000000]}]})");
  // Bytes that are not UTF-8 must not make a call fail to encode.
  EXPECT_NE(EncodeHostCall("umengOnEvent", {HostArg::Text("bad\xff")}).find("umengOnEvent"), std::string::npos);
}

TEST(HostWire, ParsesAnswersAndNamesWhatIsWrong) {
  struct Case {
    const char* line;
    bool ok;
    const char* object;
    const char* method;
    const char* arg;  // nullptr: none
    const char* error;
  };
  // Unknown keys such as "extra" are ignored, and a missing "object" gives an empty name, yet an
  // "object" that is present but null is refused.
  const Case cases[] = {
      {R"({"object":"AndroidHelper","method":"AdCompleteCallback"})", true, "AndroidHelper", "AdCompleteCallback", nullptr, ""},
      {R"({"method":"IntAdExtraParamsCallback","arg":"3,5"})", true, "", "IntAdExtraParamsCallback", "3,5", ""},
      {R"({"method":"AdCloseCallback","extra":[1,2]})", true, "", "AdCloseCallback", nullptr, ""},
      {"not json at all", false, "", "", nullptr, "not JSON"},
      {R"([1,2,3])", false, "", "", nullptr, "not a JSON object"},
      {R"({"object":"AndroidHelper"})", false, "", "", nullptr, "without a \"method\""},
      {R"({"method":""})", false, "", "", nullptr, "without a \"method\""},
      {R"({"method":7})", false, "", "", nullptr, "without a \"method\""},
      {R"({"method":"IntAdExtraParamsCallback","arg":3})", false, "", "", nullptr, "\"arg\" of IntAdExtraParamsCallback must be a text"},
      {R"({"method":"AdCompleteCallback","object":null})", false, "", "", nullptr, "\"object\""},
      {"", false, "", "", nullptr, "not JSON"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto m = ParseHostMessage(c.line, &error);
    // Must be an ASSERT: m is dereferenced below, which is valid only when it holds a message.
    ASSERT_EQ(m.has_value(), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(m->object, c.object);
      EXPECT_EQ(m->method, c.method);
      EXPECT_EQ(m->arg.has_value(), c.arg != nullptr) << c.line;
      if (c.arg) {
        EXPECT_EQ(*m->arg, c.arg);
      }
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.line << " -> " << error;
    }
  }
}

TEST(HostWire, LogExcerptIsPrintableAndShort) {
  EXPECT_EQ(LogExcerpt("a\nb\x01"), "a?b?");
  // The limit covers the kept text only; the dots come on top, so the result is 13 characters
  // long.
  EXPECT_EQ(LogExcerpt(std::string(200, 'x'), 10), "xxxxxxxxxx...");
}
