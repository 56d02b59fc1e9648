// The part of GoogleTest's macros that the file-system contract cases use,
// for FSCHECK.EXE, the DOS program that runs them on DOS's own file
// system: no library and no exceptions, so a fatal check returns from the
// case and the runner (fs_check_main.cc) prints each case's outcome.
#pragma once
#pragma GCC system_header  // the comparisons below warn no more than GoogleTest's

#include <memory>
#include <string>
#include <type_traits>

namespace testing {

class Test {
 public:
  virtual ~Test() = default;
  virtual void SetUp() {}
  virtual void TearDown() {}
  virtual void TestBody() = 0;
};

template <typename T>
class TestWithParam : public Test {
 public:
  static const T& GetParam() { return *param; }
  static inline const T* param = nullptr;  // the runner's, for every case
};

// What a check says beside its expression, gathered through <<.
class Message {
 public:
  Message& operator<<(const std::string& s) {
    text_ += s;
    return *this;
  }
  Message& operator<<(const char* s) { return *this << std::string(s ? s : "(null)"); }
  template <typename N, std::enable_if_t<std::is_integral_v<N>, int> = 0>
  Message& operator<<(N n) {
    return *this << std::to_string(n);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

namespace internal {

enum class Outcome { kFailure, kFatalFailure, kSkip };

// Notes a failed check (or a skip) of the running case.
void Report(Outcome outcome, const char* file, int line, const char* what, const std::string& message);

class Reporter {
 public:
  Reporter(Outcome outcome, const char* file, int line, const char* what)
      : outcome_(outcome), file_(file), line_(line), what_(what) {}
  void operator=(const Message& message) const { Report(outcome_, file_, line_, what_, message.text()); }

 private:
  Outcome outcome_;
  const char* file_;
  int line_;
  const char* what_;
};

// The SCOPED_TRACE texts in force, shown with each failure.
class TraceScope {
 public:
  explicit TraceScope(const std::string& text);
  ~TraceScope();
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;
};

using TestMaker = std::unique_ptr<Test> (*)();
struct Registration {
  Registration(const char* name, TestMaker make);
};

template <typename A, typename B>
bool Eq(const A& a, const B& b) { return a == b; }
template <typename A, typename B>
bool Ne(const A& a, const B& b) { return !(a == b); }
template <typename A, typename B>
bool Lt(const A& a, const B& b) { return a < b; }
template <typename A, typename B>
bool Ge(const A& a, const B& b) { return !(a < b); }

}  // namespace internal
}  // namespace testing

#define FC_CHECK_BLOCKER_ \
  switch (0)              \
  case 0:                 \
  default:

#define FC_CHECK_(passed, outcome, what) \
  FC_CHECK_BLOCKER_                      \
  if (passed)                            \
    ;                                    \
  else                                   \
    ::testing::internal::Reporter(::testing::internal::Outcome::outcome, __FILE__, __LINE__, what) = ::testing::Message()

#define FC_FATAL_(passed, what) \
  FC_CHECK_BLOCKER_             \
  if (passed)                   \
    ;                           \
  else                          \
    return ::testing::internal::Reporter(::testing::internal::Outcome::kFatalFailure, __FILE__, __LINE__, what) = \
               ::testing::Message()

#define EXPECT_TRUE(c) FC_CHECK_(static_cast<bool>(c), kFailure, #c)
#define EXPECT_FALSE(c) FC_CHECK_(!static_cast<bool>(c), kFailure, "!(" #c ")")
#define EXPECT_EQ(a, b) FC_CHECK_(::testing::internal::Eq(a, b), kFailure, #a " == " #b)
#define EXPECT_NE(a, b) FC_CHECK_(::testing::internal::Ne(a, b), kFailure, #a " != " #b)
#define EXPECT_LT(a, b) FC_CHECK_(::testing::internal::Lt(a, b), kFailure, #a " < " #b)
#define EXPECT_GE(a, b) FC_CHECK_(::testing::internal::Ge(a, b), kFailure, #a " >= " #b)
#define ASSERT_TRUE(c) FC_FATAL_(static_cast<bool>(c), #c)
#define ASSERT_FALSE(c) FC_FATAL_(!static_cast<bool>(c), "!(" #c ")")
#define ASSERT_EQ(a, b) FC_FATAL_(::testing::internal::Eq(a, b), #a " == " #b)
#define ASSERT_NE(a, b) FC_FATAL_(::testing::internal::Ne(a, b), #a " != " #b)
#define ADD_FAILURE() FC_CHECK_(false, kFailure, "a failure")
#define FAIL() FC_FATAL_(false, "a failure")
#define GTEST_SKIP()                                                                                            \
  return ::testing::internal::Reporter(::testing::internal::Outcome::kSkip, __FILE__, __LINE__, "skipped") = \
             ::testing::Message()

#define FC_JOIN2_(a, b) a##b
#define FC_JOIN_(a, b) FC_JOIN2_(a, b)
#define SCOPED_TRACE(m) \
  ::testing::internal::TraceScope FC_JOIN_(fc_trace_, __LINE__)((::testing::Message() << (m)).text())

#define TEST_P(fixture, name)                                                                     \
  class fixture##_##name##_Test : public fixture {                                                \
   public:                                                                                        \
    void TestBody() override;                                                                     \
  };                                                                                              \
  [[maybe_unused]] static ::testing::internal::Registration fixture##_##name##_registration(     \
      #name, [] { return std::unique_ptr<::testing::Test>(std::make_unique<fixture##_##name##_Test>()); }); \
  void fixture##_##name##_Test::TestBody()
