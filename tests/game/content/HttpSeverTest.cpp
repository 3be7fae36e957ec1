#include <gtest/gtest.h>

#include <string>

#include "game/content/HttpSever.h"

namespace game {
namespace {

std::string Answer(const std::string& url, const std::string& code = "\"200\"") {
  return R"({"head":{"code":)" + code + R"(},"data":{"url":)" + url + "}}";
}

TEST(HttpSever, AnAnswerIsValidWhenItsHeadCodeReads200) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {R"({"head":{"code":"200"}})", true},
      {R"({"head":{"code":200},"data":{}})", true},
      {R"({"head":{"code":"201"}})", false},
      {R"({"head":{"code":200.0}})", false},
      {R"({"head":"200"})", false},
      {R"({"code":"200"})", false},
      {R"([{"head":{"code":"200"}}])", false},
      {R"({"head":{"code":"200"})", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpSever::CheckDataCode(c.text), c.valid) << c.text;
}

// The base address is taken only from a valid answer and only when it is a plain http or https
// address; what it is to be followed by paths loses its trailing slash.
TEST(HttpSever, TheContentBaseIsAPlainHttpOrHttpsAddress) {
  const struct {
    std::string answer;
    const char* base;  // nullptr: refused
  } cases[] = {
      {Answer(R"("http://127.0.0.1:9000")"), "http://127.0.0.1:9000"},
      {Answer(R"("https://cdn.example.com/content/")"), "https://cdn.example.com/content"},
      {Answer(R"("HTTPS://Cdn.Example.com")"), "HTTPS://Cdn.Example.com"},
      {Answer(R"("http://[::1]:8642")"), "http://[::1]:8642"},
      {Answer(R"("http://127.0.0.1:9000")", R"("500")"), nullptr},
      {Answer(R"("ftp://cdn.example.com")"), nullptr},
      {Answer(R"("file:///etc/passwd")"), nullptr},
      {Answer(R"("http://user:secret@cdn.example.com")"), nullptr},
      {Answer(R"("http://cdn.example.com/?to=elsewhere")"), nullptr},
      {Answer(R"("http://cdn.example.com/#top")"), nullptr},
      {Answer(R"("http://")"), nullptr},
      {Answer(R"("http://cdn.example.com:99999")"), nullptr},
      {Answer(R"("http://cdn example.com")"), nullptr},
      {Answer(R"("/VantuS")"), nullptr},
      {Answer("42"), nullptr},
      {R"({"head":{"code":"200"}})", nullptr},
  };
  for (const auto& c : cases) {
    const auto base = HttpSever::ContentBaseOf(c.answer);
    if (c.base) {
      ASSERT_TRUE(base) << c.answer << ": " << base.error().Message();
      EXPECT_EQ(base.value(), c.base);
    } else {
      EXPECT_FALSE(base) << c.answer;
    }
  }
}

}  // namespace
}  // namespace game
