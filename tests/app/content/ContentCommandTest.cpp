// `vantu content build` and `vantu content serve` as a developer runs them: the built executable,
// the build's real content, a real socket and real signals.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Drives the vantu executable from outside and judges it by exit status, captured output, files
// written and HTTP replies. One-shot commands go through the shell in RunVantu, which leaves
// standard output and error in files that the tests read back with Slurp. The long-running server
// is forked by ServeProcess, whose first output line carries the address that Exchange then
// connects to. A served request is checked twice, in the reply and in the line the server prints
// for it, so Line has to be called in the order the requests were made.
const fs::path kVantu = fs::path(VANTU_TEST_BINARY_DIR) / "app" / "vantu";

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `vantu content <args>`; its exit status, with standard output kept in `out`.
int RunVantu(const std::string& args, const fs::path& dir, std::string& out) {
  // The shell splits args into words, so one string can carry several options, but a path inside
  // it must hold no spaces or shell characters. Both output files are overwritten by each run.
  const std::string command = kVantu.string() + " content " + args + " >" + (dir / "out").string() + " 2>" +
                              (dir / "err").string();
  const int status = std::system(command.c_str());
  out = Slurp(dir / "out");
  // A command that did not exit normally gives -1, which no test expects as a status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `vantu content serve` as a child process, its standard output read line by line.
class ServeProcess {
 public:
  explicit ServeProcess(const std::vector<std::string>& args) {
    int pipeFds[2];
    // When the pipe fails, pid_ stays -1 and out_ null, so Line returns empty text and the
    // destructor does nothing.
    if (::pipe(pipeFds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipeFds[1], STDOUT_FILENO);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
      std::vector<char*> argv;
      std::vector<std::string> all = {kVantu.string(), "content", "serve"};
      all.insert(all.end(), args.begin(), args.end());
      // The pointers refer into the strings of `all`, so they are taken only once it is complete:
      // a later insertion could move the strings.
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The stream takes over the read end, and fclose in the destructor closes it. With the
    // parent's write end closed, reading reaches end of file once the child is gone.
    out_ = ::fdopen(pipeFds[0], "r");
  }
  ~ServeProcess() {
    // status_ stays -1 until Stop has reaped the child. After that the pid may belong to another
    // process, so it must not be signalled again.
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_) std::fclose(out_);
  }

  // Blocks until the server prints a line or its output ends. Empty text means a blank line, end
  // of file or no stream.
  std::string Line() {
    char line[512];
    if (!out_ || !std::fgets(line, sizeof line, out_)) return {};
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // Sends the signal and returns the exit status.
  int Stop(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // A process killed by the signal itself gives 128 plus its number, 143 for SIGTERM, so a 0
    // shows that the server handled the signal and exited normally.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  FILE* out_ = nullptr;
};

// Reads until the peer closes the connection, which is why the requests send "Connection: close".
// A failed connect returns empty text.
std::string Exchange(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string out;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char chunk[4096];
    for (ssize_t got; (got = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) out.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return out;
}

class ContentCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kVantu)) GTEST_SKIP() << "vantu is not built: " << kVantu;
  }
  TempDir dir_;
};

TEST_F(ContentCommandTest, BuildsTheTreeOfTheWholeCatalogueOnceAndThenCopiesNothing) {
  if (!fs::is_directory(fs::path(VANTU_CONTENT_TREE) / "VantuS"))
    GTEST_SKIP() << "this build made no content: " << VANTU_CONTENT_TREE;
  // The tree is a subdirectory, so the out and err files beside it stay out of the file listing
  // below.
  const fs::path tree = dir_.path() / "tree";
  std::string out;
  ASSERT_EQ(RunVantu("build --out " + tree.string(), dir_.path(), out), 0) << Slurp(dir_.path() / "err");

  // Every catalogue song, in catalogue order, at priority 2, and the bundles of the downloaded ones.
  const Json catalogue = Json::parse(Slurp(fs::path(VANTU_SOURCE_DIR) / "assets/songs/catalogue.json"));
  const Json list = Json::parse(Slurp(tree / "VantuS/Vantu2/SongListVersion_new/SongList.json"));
  ASSERT_EQ(list.size(), 12u);
  std::set<std::string> expected = {"VantuS/Vantu2/SongListVersion_new/SongList.json",
                                    "VantuS/Vantu2/SongListVersion_new/Version.json", "probe.txt", "index.html",
                                    "privacy.html"};
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]["id"], catalogue[i]["id"]);
    const std::string scene = list[i]["scene"];
    // Songs of scene1 add no bundles to the expected tree. Any other adds two, one for its player2
    // and one for its music; the set folds a bundle shared by several songs into one entry.
    if (scene == "scene1") continue;
    expected.insert("VantuS/Vantu2/V1.0.8/" + scene + "_" + list[i]["player2"].get<std::string>());
    expected.insert("VantuS/Vantu2/V1.0.8/" + scene + "_" + list[i]["song"].get<std::string>() + "_music");
  }
  for (const Json& skin : Json::parse(Slurp(fs::path(VANTU_SOURCE_DIR) / "assets/bundles/skins.json")))
    expected.insert(skin["path"].get<std::string>());
  if (fs::exists(fs::path(VANTU_CONTENT_TREE) / "VantuS/Vantu1/OnlineMainPanel_new/onlinesongicon"))
    expected.insert("VantuS/Vantu1/OnlineMainPanel_new/onlinesongicon");
  // The promotion list and each promoted app's three pictures.
  expected.insert("V2/GameAndroid.xml");
  const Json promotion = Json::parse(Slurp(fs::path(VANTU_SOURCE_DIR) / "assets/content-server/promotion.json"));
  for (const Json& app : promotion["apps"])
    for (const char* picture : {"icon.png", "icon.gif", "banner.png"})
      expected.insert("Promotion/" + app["package"].get<std::string>() + "/" + picture);
  // Comparing whole sets of relative paths catches a surplus file as well as a missing one.
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(tree))
    if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(tree).generic_string());
  EXPECT_EQ(files, expected);
  EXPECT_EQ(Json::parse(Slurp(tree / "VantuS/Vantu2/SongListVersion_new/Version.json"))["priority"], 2);
  EXPECT_NE(out.find("written   VantuS/Vantu2/V1.0.8/scene7_rival ("), std::string::npos) << out;

  ASSERT_EQ(RunVantu("build --out " + tree.string(), dir_.path(), out), 0) << Slurp(dir_.path() / "err");
  EXPECT_EQ(out, "content-server tree " + tree.string() + ": " + std::to_string(expected.size()) +
                     " files, 0 written, " + std::to_string(expected.size()) + " unchanged, 0 removed\n");
}

TEST_F(ContentCommandTest, ServesUntilSignalledPrintingItsAddressAndEachRequest) {
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // server starts.
  std::ofstream(dir_.path() / "probe.txt") << "ok\n";
  for (const int signal : {SIGTERM, SIGINT}) {
    // Port 0 lets the system pick a free port, known only from the printed address.
    ServeProcess serve({"--dir", dir_.path().string(), "--port", "0"});
    const std::string url = serve.Line();
    ASSERT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
    const int port = std::stoi(url.substr(17));

    const std::string update = Exchange(port, "GET /updateurl HTTP/1.1\r\nConnection: close\r\n\r\n");
    const std::string answer = R"({"head":{"code":"200"},"data":{"url":")" + url + R"("}})";
    EXPECT_TRUE(update.starts_with("HTTP/1.1 200 OK\r\n")) << update;
    EXPECT_TRUE(update.ends_with("\r\n\r\n" + answer)) << update;
    // The logged number is the body's size without headers: 63 for a 22-character address.
    EXPECT_EQ(serve.Line(), "GET /updateurl 200 " + std::to_string(answer.size()));
    Exchange(port, "HEAD /probe.txt HTTP/1.1\r\nConnection: close\r\n\r\n");
    // HEAD sends no body, so 0 is logged although the file holds three bytes.
    EXPECT_EQ(serve.Line(), "HEAD /probe.txt 200 0");

    EXPECT_EQ(serve.Stop(signal), 0) << "signal " << signal;
  }
}

TEST_F(ContentCommandTest, RefusesWrongArgumentsAndAMissingTree) {
  std::string out;
  // Wrong arguments exit with 1, here a port above 65535; a missing directory exits with 2.
  EXPECT_EQ(RunVantu("serve --port 70000", dir_.path(), out), 1);
  EXPECT_EQ(RunVantu("serve --dir", dir_.path(), out), 1);
  EXPECT_EQ(RunVantu("publish", dir_.path(), out), 1);
  EXPECT_EQ(RunVantu("serve --port 0 --dir " + (dir_.path() / "none").string(), dir_.path(), out), 2);
  // Reads the message of the serve run just above, so it has to come before the next run
  // overwrites err.
  EXPECT_NE(Slurp(dir_.path() / "err").find("vantu content build"), std::string::npos);
  EXPECT_EQ(RunVantu("build --out " + (dir_.path() / "t").string() + " --from " + (dir_.path() / "none").string(),
                     dir_.path(), out),
            2);
}

}  // namespace
