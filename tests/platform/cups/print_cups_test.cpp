// The CUPS printer stream against a recorded stand-in for libcups: one raw job per run,
// complete lines handed over, and the error numbers of what the spooler refuses.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cups/cups_printer.h"

namespace telvora::testing {
namespace {

struct FakeCups {
  bool has_destination = true;
  int job_id = 7;  // 0: the job is refused with create_error
  ipp_status_t create_error = IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
  http_status_t start_result = HTTP_STATUS_CONTINUE;
  int fail_write = 0;  // this write (from 1) is refused
  bool pipe_on_write = false;
  ipp_status_t finish_result = IPP_STATUS_OK;
  ipp_status_t last_error = IPP_STATUS_OK;

  std::vector<std::string> calls;
  std::vector<std::string> writes;
  int open_destinations = 0;
};

FakeCups* fake = nullptr;

cups_dest_t* GetNamedDest(http_t*, const char* name, const char* instance) {
  fake->calls.push_back(std::string("default ") + (name ? name : "-") + (instance ? instance : ""));
  if (!fake->has_destination) {
    fake->last_error = IPP_STATUS_ERROR_NOT_FOUND;
    return nullptr;
  }
  auto* dest = static_cast<cups_dest_t*>(std::calloc(1, sizeof(cups_dest_t)));
  dest->name = strdup("desk");
  ++fake->open_destinations;
  return dest;
}

void FreeDests(int count, cups_dest_t* dests) {
  for (int i = 0; i < count; ++i) std::free(dests[i].name);
  std::free(dests);
  fake->open_destinations -= count;
}

int CreateJob(http_t*, const char* name, const char*, int, cups_option_t*) {
  fake->calls.push_back(std::string("create ") + name);
  if (fake->job_id == 0) fake->last_error = fake->create_error;
  return fake->job_id;
}

http_status_t StartDocument(http_t*, const char* name, int job, const char*, const char* format,
                            int last) {
  fake->calls.push_back(std::string("start ") + name + " " + std::to_string(job) + " " + format +
                        (last ? " last" : ""));
  if (fake->start_result != HTTP_STATUS_CONTINUE) fake->last_error = IPP_STATUS_ERROR_INTERNAL;
  return fake->start_result;
}

http_status_t WriteRequestData(http_t*, const char* buffer, size_t length) {
  fake->writes.emplace_back(buffer, length);
  if (fake->pipe_on_write) raise(SIGPIPE);
  return static_cast<int>(fake->writes.size()) == fake->fail_write ? HTTP_STATUS_ERROR
                                                                   : HTTP_STATUS_CONTINUE;
}

ipp_status_t FinishDocument(http_t*, const char* name) {
  fake->calls.push_back(std::string("finish ") + name);
  return fake->finish_result;
}

ipp_status_t CancelJob2(http_t*, const char* name, int job, int) {
  fake->calls.push_back(std::string("cancel ") + name + " " + std::to_string(job));
  return IPP_STATUS_OK;
}

ipp_status_t LastError() {
  return fake->last_error;
}
void SetPasswordCB2(cups_password_cb2_t, void*) {}

const CupsCalls kFakeCalls = {GetNamedDest,  FreeDests,        CreateJob,
                              StartDocument, WriteRequestData, FinishDocument,
                              CancelJob2,    LastError,        SetPasswordCB2};

class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { fake = &state; }
  void TearDown() override {
    EXPECT_EQ(state.open_destinations, 0);
    fake = nullptr;
  }
  FakeCups state;
};

TEST_F(CupsPrinterTest, OneRawJobPerRunStartedByItsFirstLine) {
  {
    CupsPrinter printer(&kFakeCalls);
    EXPECT_EQ(printer.FinishRun(), 0);  // nothing printed: no job
    printer.Write("Name ");
    printer.Write("Jones");
    EXPECT_TRUE(state.calls.empty());
    EXPECT_EQ(printer.EndLine(), 0);
    EXPECT_EQ(printer.EndLine(), 0);
    printer.Write("\f");
    EXPECT_EQ(printer.EndLine(), 0);
    EXPECT_EQ(printer.FinishRun(), 0);
    EXPECT_EQ(printer.EndLine(), 0);  // the next run gets a job of its own
    EXPECT_EQ(printer.FinishRun(), 0);
  }
  const std::vector<std::string> expected_calls = {
      "default -", "create desk", "start desk 7 application/vnd.cups-raw last", "finish desk",
      "default -", "create desk", "start desk 7 application/vnd.cups-raw last", "finish desk"};
  EXPECT_EQ(state.calls, expected_calls);
  const std::vector<std::string> expected_writes = {"Name Jones\r\n", "\r\n", "\f\r\n", "\r\n"};
  EXPECT_EQ(state.writes, expected_writes);
}

TEST_F(CupsPrinterTest, ErrorNumbersOfRefusals) {
  struct Case {
    const char* what;
    void (*arrange)(FakeCups&);
    int line_result;    // of the second EndLine
    int finish_result;  // of FinishRun afterwards
    const char* last_call;
  };
  const std::vector<Case> cases = {
      {"no default destination", [](FakeCups& f) { f.has_destination = false; }, 152, 0,
       "default -"},
      {"queue rejecting jobs",
       [](FakeCups& f) {
         f.job_id = 0;
         f.create_error = IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
       },
       152, 0, "create desk"},
      {"scheduler gone",
       [](FakeCups& f) {
         f.job_id = 0;
         f.create_error = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
       },
       152, 0, "create desk"},
      {"not allowed",
       [](FakeCups& f) {
         f.job_id = 0;
         f.create_error = IPP_STATUS_ERROR_FORBIDDEN;
       },
       162, 0, "create desk"},
      {"document refused", [](FakeCups& f) { f.start_result = HTTP_STATUS_ERROR; }, 162, 0,
       "cancel desk 7"},
      {"line refused", [](FakeCups& f) { f.fail_write = 1; }, 160, 160, "cancel desk 7"},
      {"finish refused", [](FakeCups& f) { f.finish_result = IPP_STATUS_ERROR_INTERNAL; }, 0, 160,
       "finish desk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state = FakeCups();
    c.arrange(state);
    CupsPrinter printer(&kFakeCalls);
    printer.Write("first");
    const int first = printer.EndLine();
    EXPECT_EQ(first == 0 ? printer.EndLine() : first, c.line_result);
    EXPECT_EQ(printer.FinishRun(), c.finish_result);
    ASSERT_FALSE(state.calls.empty());
    EXPECT_EQ(state.calls.back(), c.last_call);
    EXPECT_EQ(state.open_destinations, 0);
  }
}

TEST_F(CupsPrinterTest, JobOpenAtTheEndIsFinishedOrCancelled) {
  {
    CupsPrinter printer(&kFakeCalls);
    EXPECT_EQ(printer.EndLine(), 0);
  }
  EXPECT_EQ(state.calls.back(), "finish desk");
  state = FakeCups();
  state.fail_write = 2;
  {
    CupsPrinter printer(&kFakeCalls);
    EXPECT_EQ(printer.EndLine(), 0);
    EXPECT_EQ(printer.EndLine(), 160);
    EXPECT_EQ(printer.EndLine(), 160);  // nothing more is sent on a broken job
  }
  EXPECT_EQ(state.writes.size(), 2u);
  EXPECT_EQ(state.calls.back(), "cancel desk 7");
}

TEST_F(CupsPrinterTest, BrokenPipeDoesNotEndTheProgram) {
  state.pipe_on_write = true;
  CupsPrinter printer(&kFakeCalls);
  EXPECT_EQ(printer.EndLine(), 0);
  sigset_t mask, pending;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&mask, SIGPIPE));
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  EXPECT_EQ(printer.FinishRun(), 0);
}

TEST(SystemCups, LoadsEveryCallFromTheInstalledLibrary) {
  const CupsCalls* calls = SystemCups();
  ASSERT_NE(calls, nullptr);
  EXPECT_NE(calls->WriteRequestData, nullptr);
  EXPECT_EQ(SystemCups(), calls);
}

}  // namespace
}  // namespace telvora::testing
