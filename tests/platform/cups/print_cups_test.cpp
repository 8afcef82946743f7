// The CUPS printer stream against a recorded stand-in for libcups: one job per run in the
// form of the queue, complete lines handed over, the error numbers of what the spooler
// refuses, and waits that end at the time limit or when the program is to end.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/cups/cups_printer.h"
#include "screen/error_numbers.h"

namespace telvora::testing {
namespace {

// First the settings of a made-up scheduler, then what was seen of its use. As set here, the calls
// succeed on a raw queue; a test changes single settings and assigns FakeCups() to start afresh.
struct FakeCups {
  bool has_scheduler = true;
  bool has_destination = true;
  const char* model = "Local Raw Printer";
  int job_id = 7;  // 0: the job is refused with create_error
  ipp_status_t create_error = IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
  http_status_t start_result = HTTP_STATUS_CONTINUE;
  int fail_write = 0;  // this write (from 1) is refused
  bool pipe_on_write = false;
  ipp_status_t finish_result = IPP_STATUS_OK;
  ipp_status_t last_error = IPP_STATUS_OK;
  // The call that gets no answer: it waits, calling the timeout callback, until that gives
  // up ("default", "create", "start", "write" or "finish").
  std::string silent_call;

  // Each try at reaching the scheduler takes its whole time and fails.
  bool connect_times_out = false;

  // Calls are noted in order, but writes go to their own list. SetTimeout, SetPasswordCB2,
  // FreeDests, LastError and the questions for server, port and encryption are not noted at all,
  // so the expected lists need not name them.
  std::vector<std::string> calls;
  std::vector<std::string> writes;
  // Raised when the printer is given a destination or a connection, lowered when it gives it back;
  // both must be 0 at the end of a test.
  int open_destinations = 0;
  int open_connections = 0;
  bool waiting = false;  // a silent call has begun to wait
  http_timeout_cb_t timeout_callback = nullptr;
  void* timeout_data = nullptr;
};

// The calls are plain function pointers without a place for the fake itself, so it is reached
// through this global. It is set from SetUp to TearDown and null outside.
FakeCups* fake = nullptr;
int connection_token;  // its address stands for the one connection
http_t* const kConnection = reinterpret_cast<http_t*>(&connection_token);

// The scheduler does not answer: the wait goes on as long as the callback allows.
bool Silent(const char* call) {
  if (fake->silent_call != call) return false;
  fake->calls.push_back(std::string("waited ") + call);
  // Set before the first callback, as the interrupt check of a test reads it to know that the call
  // has been reached.
  fake->waiting = true;
  EXPECT_NE(fake->timeout_callback, nullptr);
  // A callback that never gives up would hang the test, so after 5 seconds the test is made to
  // fail instead.
  const auto give_up_at = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // As in libcups, 1 from the callback means wait on and 0 means give up. There is no pause
  // between the turns, so the printer has to measure the time itself.
  while (fake->timeout_callback != nullptr &&
         fake->timeout_callback(kConnection, fake->timeout_data) == 1) {
    if (std::chrono::steady_clock::now() > give_up_at) {
      ADD_FAILURE() << "the wait in " << call << " never ended";
      break;
    }
  }
  // This is the same error as for a refused document. The tests still expect NoAnswer here and
  // Refused there, so the error alone cannot tell the printer that a wait ran out.
  fake->last_error = IPP_STATUS_ERROR_INTERNAL;
  return true;
}

void ExpectConnection(http_t* http) {
  EXPECT_EQ(http, kConnection);
}

http_t* Connect(const char* host, int port, http_addrlist_t*, int, http_encryption_t, int, int msec,
                int*) {
  fake->calls.push_back(std::string("connect ") + host + ":" + std::to_string(port));
  if (fake->connect_times_out) {
    // Sleeps for the time of one try as the printer gives it, so that the tries add up to its
    // whole limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(msec));
    return nullptr;
  }
  if (!fake->has_scheduler) return nullptr;
  ++fake->open_connections;
  return kConnection;
}

void SetTimeout(http_t* http, double, http_timeout_cb_t callback, void* data) {
  ExpectConnection(http);
  fake->timeout_callback = callback;
  fake->timeout_data = data;
}

void Close(http_t* http) {
  ExpectConnection(http);
  fake->calls.push_back("close");
  --fake->open_connections;
  // A silent call after closing then fails the check in Silent instead of using a callback that is
  // out of date.
  fake->timeout_callback = nullptr;
}

const char* Server() {
  return "/run/cups.sock";
}
int Port() {
  return 631;
}
http_encryption_t Encryption() {
  return HTTP_ENCRYPTION_IF_REQUESTED;
}

cups_dest_t* GetNamedDest(http_t* http, const char* name, const char* instance) {
  ExpectConnection(http);
  // A null name asks for the default printer and is noted as "-".
  fake->calls.push_back(std::string("default ") + (name ? name : "-") + (instance ? instance : ""));
  if (Silent("default")) return nullptr;
  if (!fake->has_destination) {
    fake->last_error = IPP_STATUS_ERROR_NOT_FOUND;
    return nullptr;
  }
  // The pieces come from calloc and strdup because FreeDests releases them one by one with free.
  // The printer owns the destination until it hands it back there.
  auto* dest = static_cast<cups_dest_t*>(std::calloc(1, sizeof(cups_dest_t)));
  dest->name = strdup("desk");
  dest->num_options = 1;
  dest->options = static_cast<cups_option_t*>(std::calloc(1, sizeof(cups_option_t)));
  // The model is the one option given, and it is what the printer tells a raw queue from others
  // by.
  dest->options[0] = {strdup("printer-make-and-model"), strdup(fake->model)};
  ++fake->open_destinations;
  return dest;
}

void FreeDests(int count, cups_dest_t* dests) {
  for (int i = 0; i < count; ++i) {
    std::free(dests[i].name);
    for (int j = 0; j < dests[i].num_options; ++j) {
      std::free(dests[i].options[j].name);
      std::free(dests[i].options[j].value);
    }
    std::free(dests[i].options);
  }
  std::free(dests);
  fake->open_destinations -= count;
}

int CreateJob(http_t* http, const char* name, const char*, int, cups_option_t*) {
  ExpectConnection(http);
  fake->calls.push_back(std::string("create ") + name);
  // 0 is no job number but the sign of failure; the reason is left in last_error.
  if (Silent("create")) return 0;
  if (fake->job_id == 0) fake->last_error = fake->create_error;
  return fake->job_id;
}

http_status_t StartDocument(http_t* http, const char* name, int job, const char*,
                            const char* format, int last) {
  ExpectConnection(http);
  fake->calls.push_back(std::string("start ") + name + " " + std::to_string(job) + " " + format +
                        (last ? " last" : ""));
  if (Silent("start")) return HTTP_STATUS_ERROR;
  if (fake->start_result != HTTP_STATUS_CONTINUE) fake->last_error = IPP_STATUS_ERROR_INTERNAL;
  return fake->start_result;
}

http_status_t WriteRequestData(http_t* http, const char* buffer, size_t length) {
  ExpectConnection(http);
  // Noted before it is refused, so a failed write counts: with fail_write at 2 the list has two
  // entries when the second is turned down. Clearing the list starts the count again.
  fake->writes.emplace_back(buffer, length);
  if (Silent("write")) return HTTP_STATUS_ERROR;
  // This is the signal the system sends for a write on a connection closed by the other end; by
  // default it ends the process.
  if (fake->pipe_on_write) raise(SIGPIPE);
  return static_cast<int>(fake->writes.size()) == fake->fail_write ? HTTP_STATUS_ERROR
                                                                   : HTTP_STATUS_CONTINUE;
}

ipp_status_t FinishDocument(http_t* http, const char* name) {
  ExpectConnection(http);
  fake->calls.push_back(std::string("finish ") + name);
  if (Silent("finish")) return IPP_STATUS_ERROR_INTERNAL;
  return fake->finish_result;
}

ipp_status_t CancelJob2(http_t* http, const char* name, int job, int) {
  ExpectConnection(http);
  fake->calls.push_back(std::string("cancel ") + name + " " + std::to_string(job));
  return IPP_STATUS_OK;
}

ipp_status_t LastError() {
  return fake->last_error;
}
void SetPasswordCB2(cups_password_cb2_t, void*) {}

// Filled by position, so the order has to be that of the members of CupsCalls.
const CupsCalls kFakeCalls = {GetNamedDest,     FreeDests,      CreateJob,  StartDocument,
                              WriteRequestData, FinishDocument, CancelJob2, LastError,
                              SetPasswordCB2,   Server,         Port,       Encryption,
                              Connect,          SetTimeout,     Close};

class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { fake = &state; }
  // Runs after the printers of the test body are destroyed, so what their destructors give back is
  // counted. The global has to stay set until then, since they may still make calls.
  void TearDown() override {
    EXPECT_EQ(state.open_destinations, 0);
    EXPECT_EQ(state.open_connections, 0);
    fake = nullptr;
  }
  FakeCups state;
};

TEST_F(CupsPrinterTest, OneRawJobPerRunStartedByItsFirstLine) {
  {
    CupsPrinter printer(&kFakeCalls);
    EXPECT_EQ(printer.FinishRun(), 0);  // nothing printed: no job
    printer.Write("Name ");
    printer.Write("M\x81ller");
    // Write only gathers text; the scheduler is first reached at the end of a line.
    EXPECT_TRUE(state.calls.empty());
    EXPECT_EQ(printer.EndLine(), 0);
    EXPECT_EQ(printer.EndLine(), 0);
    printer.Write("\f");
    EXPECT_EQ(printer.EndLine(), 0);
    EXPECT_EQ(printer.FinishRun(), 0);
    EXPECT_EQ(state.open_connections, 0);  // nothing is held between runs
    EXPECT_EQ(printer.EndLine(), 0);       // the next run gets a job of its own
    EXPECT_EQ(printer.FinishRun(), 0);
  }
  const std::vector<std::string> run = {"connect /run/cups.sock:631",
                                        "default -",
                                        "create desk",
                                        "start desk 7 application/vnd.cups-raw last",
                                        "finish desk",
                                        "close"};
  std::vector<std::string> expected_calls = run;
  expected_calls.insert(expected_calls.end(), run.begin(), run.end());
  EXPECT_EQ(state.calls, expected_calls);
  // Each EndLine is one write closed by CR LF, and the byte 81 goes out unchanged, as the queue is
  // raw. The last entry belongs to the second run.
  const std::vector<std::string> expected_writes = {"Name M\x81ller\r\n", "\r\n", "\f\r\n", "\r\n"};
  EXPECT_EQ(state.writes, expected_writes);
}

TEST_F(CupsPrinterTest, AnyOtherQueueGetsTheTextAsUtf8) {
  // A queue with a driver, a driverless printer, a PDF queue: CUPS's filters render text.
  for (const char* model : {"Generic PDF Printer", "HP LaserJet 4250 Postscript", ""}) {
    SCOPED_TRACE(model);
    // SetUp runs once per test, not per turn. Assigning to state keeps its address, so the global
    // pointer stays right.
    state = FakeCups();
    state.model = model;
    {
      CupsPrinter printer(&kFakeCalls);
      printer.Write("Name       M\x81ller \xc9\xcd\xbb \x9c");
      EXPECT_EQ(printer.EndLine(), 0);
      printer.Write("\f");  // the next page, without an empty line at its top
      EXPECT_EQ(printer.EndLine(), 0);
      printer.Write("Notes      a\fb");  // a stored control character is text, not a page
      EXPECT_EQ(printer.EndLine(), 0);
      EXPECT_EQ(printer.FinishRun(), 0);
    }
    const std::vector<std::string> expected_calls = {
        "connect /run/cups.sock:631",   "default -",   "create desk",
        "start desk 7 text/plain last", "finish desk", "close"};
    EXPECT_EQ(state.calls, expected_calls);
    // Only a line that is a form feed alone is sent as one, and without a line end. The 0C inside
    // the notes becomes the character U+2640. The byte 81 becomes ü, which is two bytes in UTF-8,
    // and text lines end in LF alone.
    const std::vector<std::string> expected_writes = {
        "Name       M\u00fcller \u2554\u2550\u2557 \u00a3\n", "\f", "Notes      a\u2640b\n"};
    EXPECT_EQ(state.writes, expected_writes);
  }
}

TEST_F(CupsPrinterTest, FormFeedAfterTheRunIsAJobOfItsOwnOnlyOnARawQueue) {
  struct Case {
    const char* model;
    std::vector<std::string> calls;
    std::vector<std::string> writes;
  };
  const std::vector<Case> cases = {
      {"Local Raw Printer",
       {"connect /run/cups.sock:631", "default -", "create desk",
        "start desk 7 application/vnd.cups-raw last", "finish desk", "close"},
       {"\f\r\n"}},
      // The text job has ended its page already.
      {"Generic PDF Printer", {"connect /run/cups.sock:631", "default -", "close"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    state = FakeCups();
    state.model = c.model;
    CupsPrinter printer(&kFakeCalls);
    // The printer is still alive at the checks below, so FeedPage itself finishes the job and
    // closes the connection. It has to ask for the destination even where nothing is printed, as
    // only the model tells the kind of queue.
    EXPECT_EQ(printer.FeedPage(), 0);
    EXPECT_EQ(state.calls, c.calls);
    EXPECT_EQ(state.writes, c.writes);
  }
}

// The last call on the scheduler, the closing of the connection aside.
std::string LastRequest(const FakeCups& f) {
  std::vector<std::string> calls = f.calls;
  if (!calls.empty() && calls.back() == "close") calls.pop_back();
  return calls.empty() ? "" : calls.back();
}

TEST_F(CupsPrinterTest, ErrorNumbersAndTroublesOfRefusals) {
  struct Case {
    const char* what;
    void (*arrange)(FakeCups&);
    int line_result;    // of the second EndLine
    int finish_result;  // of FinishRun afterwards
    const char* last_call;
    PrinterTrouble trouble;
  };
  using T = PrinterTrouble;
  // A queue that cannot be reached or takes no jobs gives 152, a job or document not permitted
  // 162, and a job broken once begun 160. FinishRun gives 0 where no document was started: a
  // refused one has already had its job 7 cancelled. After a refused line it gives 160 again, as
  // part of a run is lost.
  const std::vector<Case> cases = {
      {"no scheduler", [](FakeCups& f) { f.has_scheduler = false; }, 152, 0,
       "connect /run/cups.sock:631", T::NoServer},
      {"no default destination", [](FakeCups& f) { f.has_destination = false; }, 152, 0,
       "default -", T::NoQueue},
      {"queue rejecting jobs",
       [](FakeCups& f) {
         f.job_id = 0;
         f.create_error = IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
       },
       152, 0, "create desk", T::NotAccepting},
      {"queue gone",
       [](FakeCups& f) {
         f.job_id = 0;
         f.create_error = IPP_STATUS_ERROR_NOT_FOUND;
       },
       152, 0, "create desk", T::NoQueue},
      {"scheduler gone",
       [](FakeCups& f) {
         f.job_id = 0;
         f.create_error = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
       },
       152, 0, "create desk", T::Busy},
      {"not allowed",
       [](FakeCups& f) {
         f.job_id = 0;
         f.create_error = IPP_STATUS_ERROR_FORBIDDEN;
       },
       162, 0, "create desk", T::Refused},
      {"document refused", [](FakeCups& f) { f.start_result = HTTP_STATUS_ERROR; }, 162, 0,
       "cancel desk 7", T::Refused},
      {"line refused", [](FakeCups& f) { f.fail_write = 1; }, 160, 160, "cancel desk 7", T::Broken},
      {"finish refused", [](FakeCups& f) { f.finish_result = IPP_STATUS_ERROR_INTERNAL; }, 0, 160,
       "finish desk", T::Broken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state = FakeCups();
    c.arrange(state);
    CupsPrinter printer(&kFakeCalls);
    printer.Write("first");
    const int first = printer.EndLine();
    // A second line is tried only if the first went through; otherwise the first result is the one
    // compared. With the finish refused both lines give 0, and the fault shows in FinishRun.
    EXPECT_EQ(first == 0 ? printer.EndLine() : first, c.line_result);
    EXPECT_EQ(printer.FinishRun(), c.finish_result);
    // The trouble can still be read after FinishRun, even where that returned 0.
    EXPECT_EQ(printer.LastTrouble(), c.trouble);
    EXPECT_EQ(LastRequest(state), c.last_call);
    EXPECT_EQ(state.open_destinations, 0);
    EXPECT_EQ(state.open_connections, 0);
  }
}

TEST_F(CupsPrinterTest, AfterAFailedRunTheNextRunIsAJobOfItsOwn) {
  // The program goes on after a printer fault: the run is dropped, and once the queue
  // takes jobs again the next run prints whole.
  state.fail_write = 2;
  CupsPrinter printer(&kFakeCalls);
  printer.Write("one");
  EXPECT_EQ(printer.EndLine(), 0);
  printer.Write("two");
  EXPECT_EQ(printer.EndLine(), 160);
  EXPECT_EQ(printer.FinishRun(), 160);  // dropped: cancelled, not finished
  EXPECT_EQ(LastRequest(state), "cancel desk 7");
  EXPECT_EQ(state.open_connections, 0);
  state.calls.clear();
  state.writes.clear();
  state.fail_write = 0;
  printer.Write("three");
  EXPECT_EQ(printer.EndLine(), 0);
  EXPECT_EQ(printer.FinishRun(), 0);
  const std::vector<std::string> run = {"connect /run/cups.sock:631",
                                        "default -",
                                        "create desk",
                                        "start desk 7 application/vnd.cups-raw last",
                                        "finish desk",
                                        "close"};
  EXPECT_EQ(state.calls, run);
  EXPECT_EQ(state.writes, std::vector<std::string>{"three\r\n"});

  // A run whose job could not even start leaves nothing to drop.
  state = FakeCups();
  // The printer holds no connection between runs, so the state of the scheduler can be exchanged
  // under it.
  state.has_destination = false;
  EXPECT_EQ(printer.EndLine(), 152);
  EXPECT_EQ(printer.FinishRun(), 0);
  state.has_destination = true;
  EXPECT_EQ(printer.EndLine(), 0);
  EXPECT_EQ(printer.FinishRun(), 0);
  EXPECT_EQ(LastRequest(state), "finish desk");
}

TEST_F(CupsPrinterTest, JobOpenAtTheEndIsFinishedOrCancelled) {
  {
    CupsPrinter printer(&kFakeCalls);
    EXPECT_EQ(printer.EndLine(), 0);
  }
  EXPECT_EQ(LastRequest(state), "finish desk");
  state = FakeCups();
  state.fail_write = 2;
  {
    CupsPrinter printer(&kFakeCalls);
    EXPECT_EQ(printer.EndLine(), 0);
    EXPECT_EQ(printer.EndLine(), 160);
    EXPECT_EQ(printer.EndLine(), 160);  // nothing more is sent on a broken job
  }
  // Three lines were ended but only two sent: the first, and the refused second.
  EXPECT_EQ(state.writes.size(), 2u);
  EXPECT_EQ(LastRequest(state), "cancel desk 7");
}

TEST_F(CupsPrinterTest, WaitsEndAtTheTimeLimitOrWhenTheProgramIsToEnd) {
  struct Case {
    const char* silent_call;
    bool ending;  // the program is to end while the call waits; else its time runs out
  };
  std::vector<Case> cases;
  for (const char* call : {"default", "create", "start", "write", "finish"}) {
    cases.push_back({call, false});
    cases.push_back({call, true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.silent_call) + (c.ending ? ", the program ending" : ", timed out"));
    state = FakeCups();
    state.silent_call = c.silent_call;
    CupsLimits limits;
    // The ending rows keep the ordinary limit, so that it is the interruption that has to end the
    // wait.
    if (!c.ending) limits.request_ms = 1;
    {
      CupsPrinter printer(&kFakeCalls, limits);
      // False until the silent call is reached, or the printer would give up before it. It stays
      // true afterwards, since nothing resets waiting.
      printer.SetInterrupted([&] { return c.ending && state.waiting; });
      const int line = printer.EndLine();
      // Silence in finish shows only in FinishRun, after a line that went through.
      const int result = line != 0 ? line : printer.FinishRun();
      EXPECT_EQ(result, c.ending ? kPrintInterrupted : kNotReady);
      if (!c.ending) {
        EXPECT_EQ(printer.LastTrouble(), PrinterTrouble::NoAnswer);
      }
      // A call that gave up leaves the connection mid-request: it is closed, not used again.
      EXPECT_EQ(state.calls.back(), "close");
      // For start, write and finish, job 7 exists by then and is still not cancelled: that would
      // need another request on the same connection.
      EXPECT_EQ(std::count(state.calls.begin(), state.calls.end(), "cancel desk 7"), 0);
      EXPECT_EQ(state.open_connections, 0);
      EXPECT_EQ(state.open_destinations, 0);
      const size_t calls = state.calls.size();
      // Once the program is to end, every later call gives up at once.
      if (c.ending) {
        EXPECT_EQ(printer.EndLine(), kPrintInterrupted);
        EXPECT_EQ(printer.FeedPage(), kPrintInterrupted);
        EXPECT_EQ(state.calls.size(), calls);
      }
    }
  }
}

TEST_F(CupsPrinterTest, ReachingTheSchedulerIsTriedUntilItsTimeLimit) {
  struct Case {
    const char* what;
    bool times_out;  // each try takes its time; else it is refused at once
    bool ending;
    int result;
    int fewest_tries, most_tries;
    PrinterTrouble trouble;
  };
  const std::vector<Case> cases = {
      {"refused at once", false, false, kNotReady, 1, 1, PrinterTrouble::NoServer},
      {"no answer within the limit", true, false, kNotReady, 2, 4, PrinterTrouble::NoAnswer},
      {"the program ending", true, true, kPrintInterrupted, 1, 1, PrinterTrouble::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state = FakeCups();
    state.has_scheduler = false;
    state.connect_times_out = c.times_out;
    CupsLimits limits;
    // Three tries of 10 ms fill the 30 ms; the row allows 2 to 4, as a sleep may last longer than
    // asked.
    limits.connect_ms = 30;
    limits.connect_step_ms = 10;
    CupsPrinter printer(&kFakeCalls, limits);
    // True once the first try is noted, so one try is made and no second.
    printer.SetInterrupted([&] { return c.ending && !state.calls.empty(); });
    EXPECT_EQ(printer.EndLine(), c.result);
    EXPECT_EQ(printer.LastTrouble(), c.trouble);
    const auto tries =
        std::count(state.calls.begin(), state.calls.end(), "connect /run/cups.sock:631");
    EXPECT_GE(tries, c.fewest_tries);
    EXPECT_LE(tries, c.most_tries);
    // Nothing but tries is noted: there is no close for a connection that never came about.
    EXPECT_EQ(state.calls.size(), static_cast<size_t>(tries));
  }
}

TEST_F(CupsPrinterTest, BrokenPipeDoesNotEndTheProgram) {
  state.pipe_on_write = true;
  CupsPrinter printer(&kFakeCalls);
  EXPECT_EQ(printer.EndLine(), 0);
  sigset_t mask, pending;
  // With a null set this only reads the mask and changes nothing.
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  sigpending(&pending);
  // That the test still runs shows that the signal did not end the process. It must also leave no
  // trace: a SIGPIPE still pending would strike once unblocked, and a mask still blocking it would
  // outlast the write.
  EXPECT_FALSE(sigismember(&mask, SIGPIPE));
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  EXPECT_EQ(printer.FinishRun(), 0);
}

TEST(SystemCups, LoadsEveryCallFromTheInstalledLibrary) {
  const CupsCalls* calls = SystemCups();
  // Needs libcups on the machine that runs the test.
  ASSERT_NE(calls, nullptr);
  EXPECT_NE(calls->WriteRequestData, nullptr);
  // A second call gives the same table, not a new one.
  EXPECT_EQ(SystemCups(), calls);
}

}  // namespace
}  // namespace telvora::testing
