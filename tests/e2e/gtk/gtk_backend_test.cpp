// Drives the real GTK backend, with real windows and a real WebKit web view, against pages served
// on 127.0.0.1. Runs under Xvfb with a D-Bus session bus.
#include "shell/gtk/gtk_backend.hpp"

#include <fmt/format.h>
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/gtk/fake_host.hpp"
#include "tests/support/glib_wait.hpp"
#include "tests/support/loopback_http_server.hpp"
#include "tests/support/temporary_homes.hpp"
#include "tests/support/window_manager.hpp"

namespace brelm::testing {
namespace {

// Lets a unique_ptr hand GLib-allocated strings back to g_free instead of delete.
struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

using namespace std::chrono_literals;
using nlohmann::json;
using shell::PageLoadPhase;
using shell::RawInvoke;

// Only for a test that fails: a loaded machine may take minutes to reach an event.
constexpr auto kDeadline = 180s;
// The page side must never learn this; pages that look for it build it from pieces.
const std::string kInvokeKey = "key-9f2c";
// Every window from spec_for carries this title, which is how toplevels_titled picks the test's
// own GTK windows out of any others.
const std::string kTitle = "Brelm backend test";

// The web engine keeps website data and downloads under the XDG homes; every run gets new ones.
// Full screen is the window manager's to grant: the run starts one when it is installed.
class TestDesktop final : public ::testing::Environment {
 public:
  // Runs once before the first test: makes fresh XDG homes under a new root, then tries to start a
  // window manager there; has_window_manager records whether one is running, so full-screen tests
  // can skip without it.
  void SetUp() override {
    homes_.emplace("brelm-gtk-e2e");
    root = homes_->root();
    window_manager_ = std::make_unique<testing::WindowManager>(root);
    has_window_manager = window_manager_->running();
  }
  // Undoes SetUp in reverse order, so the window manager is gone before the root it was given is
  // removed; the check expects that dropping the homes deleted the whole root.
  void TearDown() override {
    window_manager_.reset();
    homes_.reset();
    EXPECT_FALSE(std::filesystem::exists(root));
  }

  // Static so that tests, which cannot reach the environment object, can read the root and the
  // flag; SetUp is the only place that sets them.
  static inline std::filesystem::path root;
  static inline bool has_window_manager = false;

 private:
  // Optional so that the homes are made in SetUp rather than at construction, and reset in
  // TearDown removes them.
  std::optional<testing::TemporaryHomes> homes_;
  std::unique_ptr<testing::WindowManager> window_manager_;
};
// GoogleTest takes ownership of the environment and calls SetUp before the first test and TearDown
// after the last; the pointer is kept only so that the registration runs during static
// initialisation.
[[maybe_unused]] const auto* const kTestDesktop =
    ::testing::AddGlobalTestEnvironment(new TestDesktop);

// Each backend gets its own application id from the process id and a counter; the second call in
// process 4242, for example, gives org.brelm.GtkBackendTest.p4242.t2, so no two tests of a run
// share an id.
std::string next_application_id() {
  static int counter = 0;
  return fmt::format("org.brelm.GtkBackendTest.p{}.t{}", getpid(), ++counter);
}

// The JSON arguments of a call; bytes and arguments that could not be sent read as markers so a
// mismatch fails instead of throwing.
json json_args(const RawInvoke& call) {
  // Arguments that failed with error x read as the JSON string "<unsendable: x>", which matches no
  // expected object, so the assertion fails instead of the lookup throwing.
  if (!call.args) return "<unsendable: " + call.args.error() + ">";
  if (const auto* value = std::get_if<shell::JsonArgs>(&*call.args)) return value->value();
  return "<bytes>";
}

// Returns empty bytes for failed and for JSON arguments alike, so a test that must tell those
// apart from a real empty payload checks the variant itself, as the empty-buffer case does.
shell::Bytes bytes_args(const RawInvoke& call) {
  if (!call.args) return {};
  if (const auto* bytes = std::get_if<shell::Bytes>(&*call.args)) return *bytes;
  return {};
}

// The list from gtk_window_list_toplevels is newly allocated but its windows are not referenced,
// so only the list is freed; windows without a title are skipped.
std::vector<GtkWindow*> toplevels_titled(const std::string& title) {
  std::vector<GtkWindow*> found;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    const char* window_title = gtk_window_get_title(GTK_WINDOW(item->data));
    if (window_title != nullptr && title == window_title) found.push_back(GTK_WINDOW(item->data));
  }
  g_list_free(windows);
  return found;
}

class GtkBackendTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, and application_id_ comes before backend_, so
  // the id exists when the backend is made; the backend is attached to the host before any test
  // body runs it.
  GtkBackendTest()
      : application_id_(next_application_id()),
        backend_(shell::gtk::make_backend(application_id_, {"e2e_gtk_backend"})) {
    backend_->attach(host_);
  }

  // Runs `body` inside the backend's loop once it is ready, then ends the loop.
  void run_in_loop(const std::function<void()>& body) {
    // Captured by reference, because on_ready fires inside run() while body is still alive;
    // request_exit follows body even when an ASSERT inside body returned early, so a failing test
    // still ends the loop.
    host_.on_ready = [&] {
      body();
      backend_->request_exit();
    };
    // Blocks until the loop ends; host_.ready_count tells how often on_ready fired during the run.
    backend_->run();
  }

  // A window labelled "main" on `path` of the test server, with recording hooks.
  shell::WindowSpec spec_for(const std::string& path) {
    shell::WindowSpec spec;
    spec.config.title = kTitle;
    spec.config.url = *url::Url::parse(server_.url(path));
    spec.invoke_key = kInvokeKey;
    // Records every navigation and refuses any whose address contains /blocked, which
    // NavigationHookCancelsANavigation relies on.
    spec.on_navigation = [this](const url::Url& address) {
      navigations_.push_back(address.href());
      return address.href().find("/blocked") == std::string::npos;
    };
    // Every new-window request is recorded and then denied, so no page in these tests can add a
    // toplevel of its own.
    spec.on_new_window = [this](const url::Url& address) {
      new_windows_.push_back(address.href());
      return shell::NewWindowResponse::Deny;
    };
    // Downloads are refused unless a test replaces this hook.
    spec.on_download = [](shell::DownloadEvent&) { return false; };
    spec.on_page_load = [this](const shell::PageLoadEvent& event) { page_loads_.push_back(event); };
    return spec;
  }

  // Launches the program again with `urls` (as a second process does) and answers its exit status.
  std::optional<int> launch_again(const std::vector<std::string>& urls) {
    // argv is the helper program, the application id of the instance to reach, then the URLs,
    // closed by a null pointer as g_spawn_async requires.
    std::vector<std::string> arguments{BRELM_SECOND_LAUNCH, application_id_};
    arguments.insert(arguments.end(), urls.begin(), urls.end());
    std::vector<char*> argv;
    // data() gives writable pointers into the strings, which stay alive in arguments for as long
    // as argv is used.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    GPid child = 0;
    // G_SPAWN_DO_NOT_REAP_CHILD keeps the pid valid for the child watch; a spawn that fails
    // returns no status at all.
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                       &child, nullptr)) {
      return std::nullopt;
    }
    std::optional<int> status;
    // The callback runs on this thread's default context while wait_for turns it: a normal exit
    // gives its code, an exit by signal gives -1, and g_spawn_close_pid releases the pid.
    g_child_watch_add(
        child,
        [](GPid pid, gint wait_status, gpointer data) {
          *static_cast<std::optional<int>*>(data) =
              WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
          g_spawn_close_pid(pid);
        },
        &status);
    // The running instance answers the launch from this loop, so it must keep turning meanwhile.
    wait_for([&] { return status.has_value(); });
    return status;
  }

  // Turns the GLib loop until done holds or kDeadline passes, and returns whether done held, so a
  // failing test ends instead of hanging.
  bool wait_for(const std::function<bool()>& done) { return iterate_until(done, kDeadline); }

  // Matches the phase and the exact server URL of path together, so another page's load or another
  // phase of the same page does not count.
  bool wait_for_load(PageLoadPhase phase, const std::string& path) {
    return wait_for([&] {
      for (const auto& load : page_loads_) {
        if (load.phase == phase && load.url.href() == server_.url(path)) return true;
      }
      return false;
    });
  }

  // Waits for the page call `command` and takes it from the host.
  std::optional<RawInvoke> take_call(const std::string& command) {
    // Waits first, then removes the first matching call, so a later take_call of the same command
    // gets the next one; find_call and find_if both pick the earliest match.
    if (!wait_for([&] { return host_.find_call(command) != nullptr; })) return std::nullopt;
    auto found = std::ranges::find_if(
        host_.calls, [&](const RawInvoke& call) { return call.command == command; });
    // Moved out before erase, which would otherwise destroy the call together with its responder.
    RawInvoke call = std::move(*found);
    host_.calls.erase(found);
    return call;
  }

  // Asks the page for a value: `expression` is evaluated in the page and sent back as "report".
  std::optional<json> ask_page(const std::string& expression) {
    // The expression is pasted into the script unquoted and must be valid JavaScript; a failed
    // eval gives no answer. take_call returns the oldest report, so the answer belongs to this
    // expression only when no other report is waiting.
    if (!backend_->eval("main",
                        fmt::format("window.__brelmBridge.invoke('report', {})", expression))) {
      return std::nullopt;
    }
    auto call = take_call("report");
    if (!call) return std::nullopt;
    return json_args(*call);
  }

  // Declared before backend_, so the server, the host and the recordings outlive the backend,
  // which is destroyed first; the hooks from spec_for capture this and write into these vectors.
  LoopbackHttpServer server_;
  FakeHost host_;
  std::vector<shell::PageLoadEvent> page_loads_;
  std::vector<std::string> navigations_;
  std::vector<std::string> new_windows_;
  std::string application_id_;
  std::unique_ptr<shell::Backend> backend_;
};

TEST_F(GtkBackendTest, OpensTheStartPageAndReportsItsLoad) {
  server_.route("/", "text/html", "<title>start</title><p>hello</p>");
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec_for("/"), {}));
    EXPECT_TRUE(backend_->has_window("main"));
    ASSERT_TRUE(wait_for_load(PageLoadPhase::Finished, "/"));
    ASSERT_FALSE(page_loads_.empty());
    // The first recorded load of the new window is its Started phase, which comes before Finished.
    EXPECT_EQ(page_loads_.front().phase, PageLoadPhase::Started);
    EXPECT_EQ(page_loads_.front().url.href(), server_.url("/"));
    EXPECT_EQ(backend_->current_url("main")->href(), server_.url("/"));
    EXPECT_EQ(backend_->is_visible("main"), true);
    EXPECT_EQ(toplevels_titled(kTitle).size(), 1u);

    EXPECT_FALSE(backend_->create_window(spec_for("/"), {})) << "a second window labelled main";
    auto other = spec_for("/");
    other.config.label = "bad-icon";
    // A 2x2 RGBA image needs 2*2*4 = 16 bytes, and this one has a single byte, so the icon is
    // invalid and no window may be created.
    EXPECT_FALSE(
        backend_->create_window(other, shell::Image{.width = 2, .height = 2, .rgba = {1}}));
    EXPECT_FALSE(backend_->has_window("bad-icon"));
    EXPECT_FALSE(backend_->current_url("nowhere"));
    EXPECT_FALSE(backend_->start_dragging("main")) << "no mouse button was pressed";
  });
  // Checked after run has returned: the loop reported ready exactly once over the whole run.
  EXPECT_EQ(host_.ready_count, 1);
}

// No fixture: the URL is on the backend's command line, and the test expects loop_ready to reach
// the host before the RunOpened event that carries it.
TEST(GtkBackendLaunch, FirstLaunchWithUrlsReportsReadyThenOpened) {
  FakeHost host;
  auto backend =
      shell::gtk::make_backend(next_application_id(), {"e2e_gtk_backend", "brelm://open/first"});
  backend->attach(host);
  bool ready_came_first = false;
  host.on_ready = [&] {
    // Empty here means that the open event had not yet been delivered when ready fired.
    ready_came_first = host.run_events.empty();
    backend->request_exit();
  };
  backend->run();
  EXPECT_EQ(host.ready_count, 1);
  EXPECT_TRUE(ready_came_first);
  ASSERT_EQ(host.run_events.size(), 1u);
  const auto* opened = std::get_if<shell::RunOpened>(&host.run_events.front());
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(opened->urls.size(), 1u);
  EXPECT_EQ(opened->urls.front().href(), "brelm://open/first");
}

TEST_F(GtkBackendTest, StartsAnAppPageUnderTheShellScheme) {
  run_in_loop([&] {
    auto spec = spec_for("/");
    spec.config.url = shell::AppPage{"index.html"};
    ASSERT_TRUE(backend_->create_window(spec, {}));
    // No server route is involved, so this waits for the latest recorded load to be Finished,
    // whatever its URL.
    ASSERT_TRUE(wait_for([&] {
      return !page_loads_.empty() && page_loads_.back().phase == PageLoadPhase::Finished;
    }));
    EXPECT_EQ(page_loads_.front().url.href(), "shell://localhost/index.html");
  });
}

// In one script the page sends JSON holding non-ASCII text, a NUL and an escaped lone surrogate; a
// typed-array view cut to start at byte 1; a whole ArrayBuffer; an empty one; a call whose name
// holds a NUL and whose arguments hold a function; a call left unanswered; and a message posted
// straight to the WebKit handler, outside invoke.
TEST_F(GtkBackendTest, BridgeCarriesCallsAndTheirAnswers) {
  server_.route("/", "text/html", R"(<script>
    const bridge = window.__brelmBridge;
    const report = (value) => bridge.invoke('report', value);
    bridge.invoke('echo', {n: 1, s: 'caf\u00e9 \ud83d\ude00 a\u0000b \\ud800', list: [true, null]})
        .then((value) => report({resolved: value}));
    bridge.invoke('fail').catch((reason) => report({rejected: reason, type: typeof reason}));
    bridge.invoke('bytes', new Uint8Array([0, 1, 2, 255]).subarray(1));
    bridge.invoke('buffer', new Uint8Array([7, 8]).buffer);
    bridge.invoke('empty', new ArrayBuffer(0));
    bridge.invoke('nul\u0000name', {count: 1, then() {}});
    bridge.invoke('dropped').then(() => { window.settled = 'resolved'; },
                                  () => { window.settled = 'rejected'; });
    window.webkit.messageHandlers.brelmBridge.postMessage('guess\0j1\0forged');
  </script>)");
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec_for("/"), {}));

    // Calls may arrive in any order, so each one is taken by its name.
    auto echo = take_call("echo");
    ASSERT_TRUE(echo);
    // Calls made through the bridge carry the spec's invoke key, unlike the direct post checked
    // below.
    EXPECT_EQ(echo->key, kInvokeKey);
    EXPECT_EQ(json_args(*echo),
              json::parse(R"({"n": 1, "s": "café 😀 a\u0000b \\ud800", "list": [true, null]})"));
    EXPECT_EQ(echo->page.href(), server_.url("/"));
    EXPECT_TRUE(echo->from_top_frame);
    EXPECT_EQ(echo->window_label, "main");
    EXPECT_EQ(echo->webview_label, "main");

    auto fail = take_call("fail");
    ASSERT_TRUE(fail);
    EXPECT_EQ(json_args(*fail), json(nullptr)) << "absent args read as null";

    auto bytes = take_call("bytes");
    ASSERT_TRUE(bytes);
    // subarray(1) of [0, 1, 2, 255] is 1, 2, 255: only the view's bytes are sent, not the whole
    // buffer behind it.
    EXPECT_EQ(bytes_args(*bytes), (shell::Bytes{1, 2, 255}));
    auto buffer = take_call("buffer");
    ASSERT_TRUE(buffer);
    EXPECT_EQ(bytes_args(*buffer), (shell::Bytes{7, 8}));

    auto empty = take_call("empty");
    ASSERT_TRUE(empty);
    ASSERT_TRUE(empty->args);
    // An empty ArrayBuffer still arrives as bytes rather than as JSON, which bytes_args alone
    // could not show.
    EXPECT_TRUE(std::holds_alternative<shell::Bytes>(*empty->args));
    EXPECT_EQ(bytes_args(*empty), shell::Bytes());

    // The whole name, and the reason arguments could not be sent in place of them.
    auto unsendable = take_call(std::string("nul\0name", 8));
    // The name was built with its length of 8, so the NUL and the rest stay in it; a plain C
    // string would stop at nul.
    ASSERT_TRUE(unsendable);
    EXPECT_EQ(unsendable->args,
              std::unexpected(std::string("a function cannot be turned into JSON")));

    auto forged = take_call("forged");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->key, "guess") << "a direct post reaches the host with its own key";

    // Destroying the taken call drops its responder without an answer; the last check expects the
    // page's promise to be still pending.
    take_call("dropped").reset();  // its responder goes unanswered

    // Answers may come from any thread.
    std::thread([&] { echo->responder.resolve(json{{"got", json::array({1, "two"})}}); }).join();
    // The echo answer came from a worker thread that has been joined; the two reports may still
    // arrive in either order, so they are compared unordered.
    fail->responder.reject("Nope: the thing failed");
    std::vector<json> reports;
    for (int i = 0; i < 2; ++i) {
      auto report = take_call("report");
      ASSERT_TRUE(report);
      reports.push_back(json_args(*report));
    }
    EXPECT_THAT(reports, ::testing::UnorderedElementsAre(
                             json::parse(R"({"resolved": {"got": [1, "two"]}})"),
                             json::parse(R"({"rejected": "Nope: the thing failed",
                                             "type": "string"})")));

    EXPECT_EQ(ask_page("window.settled ?? 'pending'"), json("pending"));
  });
}

// The page tries to overwrite, delete and redefine the bridge and to replace its method, each
// inside its own try, then reports what survived and whether the key text shows in the invoke
// source or in the document.
TEST_F(GtkBackendTest, BridgeObjectIsFrozenAndHidesTheKey) {
  server_.route("/", "text/html", R"(<script>
    const bridge = window.__brelmBridge;
    const descriptor = Object.getOwnPropertyDescriptor(window, '__brelmBridge');
    try { window.__brelmBridge = null; } catch (e) {}
    try { delete window.__brelmBridge; } catch (e) {}
    try { bridge.invoke = null; } catch (e) {}
    try { Object.defineProperty(window, '__brelmBridge', {value: 1}); } catch (e) {}
    const key = ['key', '9f2c'].join('-');
    bridge.invoke('report', {
      frozen: Object.isFrozen(bridge),
      writable: descriptor.writable,
      configurable: descriptor.configurable,
      kept: window.__brelmBridge === bridge && typeof bridge.invoke === 'function',
      members: Object.getOwnPropertyNames(bridge),
      keyInSource: String(bridge.invoke).includes(key),
      keyInDocument: document.documentElement.outerHTML.includes(key),
    });
  </script>)");
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec_for("/"), {}));
    auto report = take_call("report");
    ASSERT_TRUE(report);
    // Only invoke is a member, and the key appears neither in its source text nor in the page's
    // markup.
    EXPECT_EQ(json_args(*report), json::parse(R"({"frozen": true, "writable": false,
        "configurable": false, "kept": true, "members": ["invoke"], "keyInSource": false,
        "keyInDocument": false})"));
  });
}

// The first init script records the type of window.__brelmBridge, so 'object' in the top report
// shows that the bridge exists before init scripts run; the iframe reports through its parent's
// bridge because it has none of its own.
TEST_F(GtkBackendTest, InitScriptsRunInOrderInTheTopFrameOnly) {
  server_.route("/", "text/html", R"(<script>
    window.__brelmBridge.invoke('report', {top: window.order});
  </script><iframe src="/frame"></iframe>)");
  server_.route("/frame", "text/html", R"(<script>
    parent.__brelmBridge.invoke('report', {
      frame: window.order === undefined ? 'none' : window.order,
      bridge: '__brelmBridge' in window,
    });
  </script>)");
  run_in_loop([&] {
    auto spec = spec_for("/");
    spec.init_scripts = {"window.order = [typeof window.__brelmBridge];",
                         "window.order.push('second');", "window.order.push('third');"};
    ASSERT_TRUE(backend_->create_window(spec, {}));
    std::vector<json> reports;
    for (int i = 0; i < 2; ++i) {
      auto report = take_call("report");
      ASSERT_TRUE(report);
      reports.push_back(json_args(*report));
    }
    EXPECT_THAT(reports, ::testing::UnorderedElementsAre(
                             json::parse(R"({"top": ["object", "second", "third"]})"),
                             json::parse(R"({"frame": "none", "bridge": false})")));
  });
}

TEST_F(GtkBackendTest, NavigationHookCancelsANavigation) {
  server_.route("/", "text/html", "<p>start</p>");
  server_.route("/blocked", "text/html", "<p>blocked</p>");
  server_.route("/next", "text/html", "<p>next</p>");
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec_for("/"), {}));
    ASSERT_TRUE(wait_for_load(PageLoadPhase::Finished, "/"));
    EXPECT_THAT(navigations_, ::testing::Contains(server_.url("/")));

    // A navigation started inside the page reaches on_navigation, which refuses /blocked; the
    // server must then see no request for it, and the page stays on /.
    ASSERT_TRUE(backend_->eval("main", "location.href = '/blocked';"));
    ASSERT_TRUE(
        wait_for([&] { return std::ranges::count(navigations_, server_.url("/blocked")) > 0; }));
    EXPECT_EQ(ask_page("location.href"), json(server_.url("/")));
    EXPECT_TRUE(server_.requests_for("/blocked").empty());

    ASSERT_TRUE(backend_->navigate("main", *url::Url::parse(server_.url("/next"))));
    ASSERT_TRUE(wait_for_load(PageLoadPhase::Finished, "/next"));
    // current_url follows the navigation the backend was asked to make once it has finished.
    EXPECT_EQ(backend_->current_url("main")->href(), server_.url("/next"));
  });
}

TEST_F(GtkBackendTest, NewWindowsReachTheHookAndAreNeverCreated) {
  server_.route("/", "text/html", R"(<a id="link" href="/from-link" target="_blank">link</a>)");
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec_for("/"), {}));
    ASSERT_TRUE(wait_for_load(PageLoadPhase::Finished, "/"));
    // Counted beforehand, so a toplevel opened by either request would show up as a difference.
    const auto toplevels_before = g_list_length(gtk_window_list_toplevels());

    ASSERT_TRUE(backend_->eval("main", "window.open('/from-script');"));
    ASSERT_TRUE(backend_->eval("main", "document.getElementById('link').click();"));
    // One request comes from script and one from clicking a target=_blank link; both reach
    // on_new_window, which denies them.
    ASSERT_TRUE(wait_for([&] { return new_windows_.size() >= 2; }));
    EXPECT_THAT(new_windows_, ::testing::UnorderedElementsAre(server_.url("/from-script"),
                                                              server_.url("/from-link")));
    // A round trip through the page, so anything the requests started has had its turn.
    EXPECT_EQ(ask_page("location.href"), json(server_.url("/")));
    GList* toplevels = gtk_window_list_toplevels();
    EXPECT_EQ(g_list_length(toplevels), toplevels_before);
    g_list_free(toplevels);
    // Denied windows never load anything: the server got no request for either address.
    EXPECT_TRUE(server_.requests_for("/from-script").empty());
    EXPECT_TRUE(server_.requests_for("/from-link").empty());
  });
}

// With prevent_close set, FakeHost calls prevent() on the request, so the first close must leave
// the window shown and undestroyed; the second close, allowed, destroys it.
TEST_F(GtkBackendTest, CloseRequestCanBePrevented) {
  server_.route("/", "text/html", "<p>start</p>");
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec_for("/"), {}));
    ASSERT_TRUE(wait_for_load(PageLoadPhase::Finished, "/"));
    const auto windows = toplevels_titled(kTitle);
    ASSERT_EQ(windows.size(), 1u);
    // Close requests are recorded with a null pointer but keep the CloseRequest* alternative, so
    // they can still be counted by type.
    const auto close_requests = [&] { return host_.count_window_events<shell::CloseRequest*>(); };

    host_.prevent_close = true;
    // gtk_window_close requests a close as a window manager's close button would, so the request
    // goes through the backend's own handler.
    gtk_window_close(windows.front());
    ASSERT_TRUE(wait_for([&] { return close_requests() == 1; }));
    EXPECT_TRUE(backend_->has_window("main"));
    EXPECT_EQ(backend_->is_visible("main"), true);
    EXPECT_EQ(host_.count_window_events<shell::WindowDestroyed>(), 0);

    host_.prevent_close = false;
    gtk_window_close(windows.front());
    ASSERT_TRUE(wait_for([&] { return host_.count_window_events<shell::WindowDestroyed>() == 1; }));
    EXPECT_EQ(close_requests(), 2);
    EXPECT_FALSE(backend_->has_window("main"));
    EXPECT_TRUE(toplevels_titled(kTitle).empty());
  });
}

// The helper reaches this instance through the application id, and launch_again keeps the loop
// turning so that the instance can answer; an exit status of 0 means the launch was taken here.
TEST_F(GtkBackendTest, LaterLaunchesReachTheRunningInstance) {
  run_in_loop([&] {
    ASSERT_EQ(launch_again({"brelm://open/one", "brelm:two", "http://[unclosed"}), 0);
    ASSERT_TRUE(wait_for([&] { return host_.run_events.size() == 1; }));
    const auto* opened = std::get_if<shell::RunOpened>(&host_.run_events[0]);
    ASSERT_NE(opened, nullptr);
    std::vector<std::string> hrefs;
    for (const auto& address : opened->urls) hrefs.push_back(address.href());
    EXPECT_THAT(hrefs, ::testing::ElementsAre("brelm://open/one", "brelm:two"))
        << "in the order given, without the one that does not parse";

    // A launch with no URLs arrives as RunReopen instead of RunOpened; this test opened no window,
    // so none is reported visible.
    ASSERT_EQ(launch_again({}), 0);
    ASSERT_TRUE(wait_for([&] { return host_.run_events.size() == 2; }));
    const auto* reopen = std::get_if<shell::RunReopen>(&host_.run_events[1]);
    ASSERT_NE(reopen, nullptr);
    EXPECT_FALSE(reopen->has_visible_windows);
  });
  // Both launches reached this instance, whose loop still reported ready only once.
  EXPECT_EQ(host_.ready_count, 1);
}

TEST_F(GtkBackendTest, BadgeCountIsPublishedOnTheSessionBus) {
  struct Update {
    std::string app_uri;
    std::int64_t count = -1;
    bool visible = false;
  };
  std::vector<Update> updates;
  run_in_loop([&] {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr);
    // Subscribes to LauncherEntry Update signals from any sender on the session bus; the callback
    // reads app_uri, count as int64 and count-visible as boolean, keeping the defaults -1 and
    // false when a key is missing.
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, gpointer data) {
          Update update;
          const gchar* app_uri = nullptr;
          GVariant* properties = nullptr;
          g_variant_get(parameters, "(&s@a{sv})", &app_uri, &properties);
          update.app_uri = app_uri;
          g_variant_lookup(properties, "count", "x", &update.count);
          gboolean visible = FALSE;
          g_variant_lookup(properties, "count-visible", "b", &visible);
          update.visible = visible;
          g_variant_unref(properties);
          static_cast<std::vector<Update>*>(data)->push_back(update);
        },
        &updates, nullptr);

    // The same count again, and zero or below once hidden, change nothing a dock shows.
    using Count = std::optional<std::int64_t>;
    // Eight requests, five signals: 7 is shown; the second 7 sends nothing; no count hides the
    // badge; 0 and -2 while hidden send nothing; 8 is shown; 0 hides it; 9 is shown.
    for (const Count count :
         {Count(7), Count(7), Count(), Count(0), Count(-2), Count(8), Count(0), Count(9)}) {
      EXPECT_TRUE(backend_->set_badge_count(count));
    }
    // Signals from one connection arrive in order, so once the last is here every earlier one is.
    EXPECT_TRUE(wait_for([&] { return !updates.empty() && updates.back().count == 9; }));
    // Unsubscribed inside the loop, before the bus reference is dropped, so the callback can no
    // longer fire once run has returned.
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_object_unref(bus);
  });
  ASSERT_EQ(updates.size(), 5u);
  const std::string app_uri = "application://" + application_id_ + ".desktop";
  EXPECT_EQ(updates[0].app_uri, app_uri);
  EXPECT_EQ(updates[0].count, 7);
  EXPECT_TRUE(updates[0].visible);
  EXPECT_FALSE(updates[1].visible) << "no count hides the badge";
  EXPECT_EQ(updates[2].count, 8);
  EXPECT_FALSE(updates[3].visible) << "a count of zero hides the badge";
  EXPECT_EQ(updates[4].count, 9);
  EXPECT_TRUE(updates[4].visible);
}

TEST_F(GtkBackendTest, DownloadsAskTheHookAndReportHowTheyEnded) {
  const auto saved = TestDesktop::root / "saved.bin";
  // An attachment response with a file name, so navigating to it starts a download instead of a
  // page load, and the proposed destination ends in that name.
  auto attachment = [](const std::string& name) {
    return LoopbackHttpServer::Response{
        .status = 200,
        .content_type = "application/octet-stream",
        .body = "0123456789",
        .headers = {{"Content-Disposition", "attachment; filename=\"" + name + "\""}}};
  };
  server_.route("/", "text/html", "<p>start</p>");
  server_.route("/report.bin", attachment("report.bin"));
  server_.route("/refused.bin", attachment("refused.bin"));
  std::vector<std::filesystem::path> proposed;
  std::vector<shell::DownloadFinished> finished;
  run_in_loop([&] {
    auto spec = spec_for("/");
    // On DownloadRequested the hook records the proposed path, refuses refused.bin and sends the
    // other download to saved in the test root; every other event is read as DownloadFinished.
    spec.on_download = [&](shell::DownloadEvent& event) {
      if (auto* requested = std::get_if<shell::DownloadRequested>(&event)) {
        proposed.push_back(*requested->destination);
        if (requested->url.href() == server_.url("/refused.bin")) return false;
        *requested->destination = saved;
        return true;
      }
      finished.push_back(std::get<shell::DownloadFinished>(event));
      return true;
    };
    ASSERT_TRUE(backend_->create_window(spec, {}));
    ASSERT_TRUE(wait_for_load(PageLoadPhase::Finished, "/"));

    ASSERT_TRUE(backend_->navigate("main", *url::Url::parse(server_.url("/report.bin"))));
    ASSERT_TRUE(wait_for([&] { return !finished.empty(); }));
    EXPECT_EQ(finished[0].url.href(), server_.url("/report.bin"));
    EXPECT_TRUE(finished[0].success);
    EXPECT_EQ(finished[0].path, saved);
    std::ifstream file(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "0123456789");

    ASSERT_TRUE(backend_->navigate("main", *url::Url::parse(server_.url("/refused.bin"))));
    // A refused download never finishes, so only its proposal can be waited for.
    ASSERT_TRUE(wait_for([&] { return proposed.size() == 2; }));
    EXPECT_EQ(ask_page("location.href"), json(server_.url("/"))) << "the page stays";
  });
  ASSERT_EQ(proposed.size(), 2u);
  EXPECT_EQ(proposed[0].filename(), "report.bin");
  EXPECT_EQ(proposed[1].filename(), "refused.bin");
  EXPECT_EQ(finished.size(), 1u) << "a refused download reports nothing more";
  // Nothing was written at the path proposed for the refused file.
  EXPECT_FALSE(std::filesystem::exists(proposed[1]));
}

// Called outside run_in_loop: the error for a scheme with no handler comes back without the loop
// turning.
TEST_F(GtkBackendTest, OpenerExplainsAMissingHandler) {
  const auto opened = backend_->open_with_default_handler("brelm-no-such-scheme:anything");
  ASSERT_FALSE(opened);
  EXPECT_FALSE(opened.error().message.empty());
}

TEST_F(GtkBackendTest, PostedWorkRunsOnTheMainThread) {
  run_in_loop([&] {
    EXPECT_TRUE(backend_->is_main_thread());
    bool ran_at_once = false;
    backend_->post_to_main([&] { ran_at_once = true; });
    EXPECT_TRUE(ran_at_once) << "on the main thread, posted work runs at once";

    std::atomic<bool> ran{false};
    bool worker_is_main = true;
    bool ran_on_main = false;
    // From a worker, post_to_main queues the work, which runs on the main thread only once
    // wait_for turns the loop; ran is atomic and is set last, so the other results are in place
    // when it reads true.
    std::thread worker([&] {
      worker_is_main = backend_->is_main_thread();
      backend_->post_to_main([&] {
        ran_on_main = backend_->is_main_thread();
        ran = true;
      });
    });
    worker.join();
    ASSERT_TRUE(wait_for([&] { return ran.load(); }));
    EXPECT_FALSE(worker_is_main);
    EXPECT_TRUE(ran_on_main);
  });
}

TEST_F(GtkBackendTest, GeometryVisibilityAndFocusFollowRequests) {
  server_.route("/", "text/html", "<p>start</p>");
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec_for("/"), {}));
    ASSERT_TRUE(wait_for_load(PageLoadPhase::Finished, "/"));

    // Geometry changes apply asynchronously, so both the queried size and a WindowResized event of
    // 520 by 410 are waited for; x and y are requested but never checked.
    shell::Backend::Geometry wanted{.width = 520, .height = 410, .x = 40, .y = 50};
    ASSERT_TRUE(backend_->set_geometry("main", wanted));
    ASSERT_TRUE(wait_for([&] {
      const auto geometry = backend_->geometry("main");
      return geometry && geometry->width == 520 && geometry->height == 410;
    }));
    ASSERT_TRUE(wait_for([&] {
      return std::ranges::any_of(host_.window_events, [](const auto& recorded) {
        const auto* resized = std::get_if<shell::WindowResized>(&recorded.event);
        return resized != nullptr && resized->width == 520 && resized->height == 410;
      });
    }));
    const auto geometry = backend_->geometry("main");
    EXPECT_FALSE(geometry->maximized);
    EXPECT_FALSE(geometry->fullscreen);
    EXPECT_TRUE(geometry->visible);
    EXPECT_TRUE(geometry->decorated);

    // hide and show are reflected by is_visible at once, without waiting for the loop.
    ASSERT_TRUE(backend_->hide("main"));
    EXPECT_EQ(backend_->is_visible("main"), false);
    ASSERT_TRUE(backend_->show("main"));
    EXPECT_EQ(backend_->is_visible("main"), true);

    // Focus comes back as a WindowFocused event with focused set, waited for in the same way as
    // the resize.
    ASSERT_TRUE(backend_->set_focus("main"));
    EXPECT_TRUE(wait_for([&] {
      return std::ranges::any_of(host_.window_events, [](const auto& recorded) {
        const auto* focused = std::get_if<shell::WindowFocused>(&recorded.event);
        return focused != nullptr && focused->focused;
      });
    }));
  });
}

TEST_F(GtkBackendTest, FullScreenFollowsRequestsAndReportsResizes) {
  if (!TestDesktop::has_window_manager) GTEST_SKIP() << "needs openbox to grant full screen";
  server_.route("/", "text/html", "<p>start</p>");
  run_in_loop([&] {
    ASSERT_TRUE(backend_->create_window(spec_for("/"), {}));
    ASSERT_TRUE(wait_for_load(PageLoadPhase::Finished, "/"));
    EXPECT_EQ(backend_->is_fullscreen("main"), false);

    // Counted before each switch, so each switch must add at least one WindowResized event of its
    // own.
    const auto resizes_before = host_.count_window_events<shell::WindowResized>();
    ASSERT_TRUE(backend_->set_fullscreen("main", true));
    ASSERT_TRUE(wait_for([&] { return backend_->is_fullscreen("main") == true; }));
    EXPECT_GT(host_.count_window_events<shell::WindowResized>(), resizes_before);
    EXPECT_TRUE(backend_->geometry("main")->fullscreen);

    const auto resizes_in_full_screen = host_.count_window_events<shell::WindowResized>();
    ASSERT_TRUE(backend_->set_fullscreen("main", false));
    ASSERT_TRUE(wait_for([&] { return backend_->is_fullscreen("main") == false; }));
    EXPECT_GT(host_.count_window_events<shell::WindowResized>(), resizes_in_full_screen);
  });
}

}  // namespace
}  // namespace brelm::testing
