// The game's own HTTP client (engine::HttpFetch) against the content server, the way the download
// manager uses it: a size probe, a whole file, a download cut short and resumed with a range.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/Http.h"
#include "tests/support/TempDir.h"
#include "tools/content/ContentServer.h"

namespace {

engine::HttpRequest Get(const std::string& url) {
  engine::HttpRequest request;
  request.url = url;
  return request;
}

TEST(GameClient, ProbesDownloadsAndResumesABundle) {
  TempDir tree;
  std::string bundle(300 * 1024, '\0');
  for (std::size_t i = 0; i < bundle.size(); ++i) bundle[i] = static_cast<char>((i * 7919) % 251);
  std::filesystem::create_directories(tree.path() / "VantuS/Vantu2/V1.0.8");
  std::ofstream(tree.path() / "VantuS/Vantu2/V1.0.8/scene7_rival", std::ios::binary) << bundle;
  tools::content::ContentServer server;
  ASSERT_TRUE(server.Start(tree.path(), 0).ok());
  const std::string url = server.BaseUrl() + "/VantuS/Vantu2/V1.0.8/scene7_rival";

  engine::HttpRequest probe = Get(url);
  probe.headersOnly = true;
  const auto size = engine::HttpFetch(probe);
  ASSERT_TRUE(size.ok()) << size.error().Message();
  EXPECT_EQ(size->status, 200);
  EXPECT_EQ(size->contentLength, static_cast<std::int64_t>(bundle.size()));

  // Cut after the first pieces, then resumed from what arrived.
  std::string received;
  const auto cut = engine::HttpFetch(Get(url), [&](std::string_view piece) {
    received += piece;
    return received.size() < 100 * 1024;
  });
  ASSERT_FALSE(cut.ok());
  ASSERT_LT(received.size(), bundle.size());
  engine::HttpRequest resume = Get(url);
  resume.rangeFrom = static_cast<std::int64_t>(received.size());
  const auto rest = engine::HttpFetch(resume);
  ASSERT_TRUE(rest.ok()) << rest.error().Message();
  EXPECT_EQ(rest->status, 206);
  EXPECT_EQ(rest->Header("content-range"), "bytes " + std::to_string(received.size()) + "-" +
                                               std::to_string(bundle.size() - 1) + "/" + std::to_string(bundle.size()));
  EXPECT_TRUE(received + rest->body == bundle);

  // A resume of a file already whole asks past its end.
  resume.rangeFrom = static_cast<std::int64_t>(bundle.size());
  const auto past = engine::HttpFetch(resume);
  ASSERT_TRUE(past.ok()) << past.error().Message();
  EXPECT_EQ(past->status, 416);

  const auto update = engine::HttpFetch(Get(server.BaseUrl() + "/updateurl"));
  ASSERT_TRUE(update.ok());
  EXPECT_EQ(update->body, tools::content::ContentServer::UpdateUrlAnswer(server.BaseUrl()));
  EXPECT_FALSE(update->Header("date").empty());
}

}  // namespace
