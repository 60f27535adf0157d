// The message procedures, the scripted and console Uis.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/text.h"
#include "ui/CommandLineTexts.h"
#include "ui/ConsoleUi.h"
#include "ui/Messages.h"
#include "ui/ScriptedUi.h"

namespace {

// Checks the message procedures by what reaches the Ui that is installed when they are called. The
// free functions, such as ShowError and AskYesNo, go to the current Ui, and a ScopedUi puts the
// test's own one there. A ScriptedUi answers from its queues and keeps a record of boxes,
// questions, recovery offers and their order, while the ConsoleUi tests compare the text written
// to a stream. Answers have to be queued before the question that uses them.
TEST(QuestionMarkTest, AppendedUnlessTheTextEndsInAQuestionMarkOrAFullStop) {
  const std::string lock = platform::Utf8ToCp874("(10205) มีการล็อคข้อมูลซ้อนกัน. โปรดลองใหม่อีกครั้ง");
  const std::string remove = platform::Utf8ToCp874("คุณต้องการลบ?");
  struct Case {
    std::string text;
    std::string shown;
  };
  // Only the last character counts: the first text has a full stop in the middle and still gets
  // its question mark. An empty text has no last character and becomes "?" alone.
  const Case cases[] = {
      {lock, lock + "?"},
      {remove, remove},
      {"Done.", "Done."},
      {"Really", "Really?"},
      {"", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::WithQuestionMark(c.text), c.shown) << c.text;
}

class MessagesTest : public ::testing::Test {
 protected:
  // Declared before installed_, so it is built first and destroyed last, and the installed
  // reference stays valid for as long as the scope lasts.
  ui::ScriptedUi ui_;
  ui::ScopedUi installed_{ui_};
};

TEST_F(MessagesTest, BoxesForwardWithTheirKinds) {
  ui::ShowInformation("info");
  ui::ShowError("error");
  // The kind is passed on unchanged, even when it is a number the Ui may have no caption for.
  ui::ShowMessageBox(5, "odd kind");
  ASSERT_EQ(ui_.messages().size(), 3u);
  EXPECT_EQ(ui_.messages()[0].kind, ui::kInformation);
  EXPECT_EQ(ui_.messages()[1].kind, ui::kError);
  EXPECT_EQ(ui_.messages()[2].kind, 5);
  EXPECT_EQ(ui_.messages()[1].text, "error");
}

TEST_F(MessagesTest, QuestionsAreAnsweredFromTheQueueThenTheDefault) {
  // Two answers for three questions: "first" takes true, "second." takes false, and "third" finds
  // the queue empty and gets the default, which is false until SetDefaultAnswer changes it.
  ui_.QueueAnswer(true);
  ui_.QueueAnswer(false);
  EXPECT_TRUE(ui::AskYesNo("first"));
  EXPECT_FALSE(ui::AskQuestion(ui::kQuestionWarning, "second."));
  EXPECT_FALSE(ui::AskYesNo("third"));
  ui_.SetDefaultAnswer(true);
  EXPECT_TRUE(ui::AskYesNo("fourth"));
  ASSERT_EQ(ui_.questions().size(), 4u);
  EXPECT_EQ(ui_.questions()[0].text, "first?");  // the Ui sees the text after the question mark rule
  EXPECT_EQ(ui_.questions()[1].text, "second.");
  EXPECT_EQ(ui_.questions()[1].kind, ui::kQuestionWarning);
  EXPECT_EQ(ui_.transcript.front(), "question 1: first?");
}

TEST_F(MessagesTest, AfterTheEndRequestEveryBoxCancelsAtOnce) {
  // With a default of Yes, the No below can only come from the end request. The empty transcript
  // then shows that the Ui was not even asked.
  ui_.SetDefaultAnswer(true);
  ui::RequestApplicationEnd();
  EXPECT_TRUE(ui::ApplicationEndRequested());
  ui::ShowError("not shown");
  EXPECT_FALSE(ui::AskYesNo("not asked"));
  EXPECT_FALSE(ui::AskRecovery({"APFILE01.SAV", "10 byte(s)", "20 byte(s)"}));
  EXPECT_TRUE(ui_.transcript.empty());
}

TEST_F(MessagesTest, RecoveryOffersAreRecorded) {
  ui_.QueueRecoveryAnswer(true);
  EXPECT_TRUE(ui::AskRecovery({"APFILE01.SAV", "100,000 byte(s)", "0 byte(s)"}));
  // The one queued answer went to the first offer, so this one is declined, yet it is recorded
  // like the other.
  EXPECT_FALSE(ui::AskRecovery({"APFILE01.IX~", "50,000", "4,096"}));
  ASSERT_EQ(ui_.recoveries().size(), 2u);
  EXPECT_EQ(ui_.recoveries()[0].offer.saved_size, "100,000 byte(s)");
  EXPECT_EQ(ui_.transcript[1], "recovery: APFILE01.IX~");
}

TEST_F(MessagesTest, EndOperationUnwindsAndIsRecorded) {
  ui::ShowError("the report comes first");
  EXPECT_THROW(ui::EndOperation(), ui::OperationEnded);
  EXPECT_EQ(ui_.end_operation_calls(), 1);
  // The 2 is the kind of an error box, not a counter, as this is the only message shown.
  EXPECT_EQ(ui_.transcript, (std::vector<std::string>{"message 2: the report comes first", "end operation"}));
}

// A Ui whose EndOperation forgets to unwind.
class ReturningUi : public ui::ScriptedUi {
 public:
  void EndOperation() override { ++calls; }
  int calls = 0;
};

TEST(EndOperationTest, UnwindsEvenWhenTheUiReturns) {
  ReturningUi returning;
  ui::ScopedUi installed(returning);
  // The Ui returns normally here, so the exception must come from ui::EndOperation itself. Callers
  // can therefore rely on control not coming back, whichever Ui is installed.
  EXPECT_THROW(ui::EndOperation(), ui::OperationEnded);
  EXPECT_EQ(returning.calls, 1);
}

TEST(ConsoleUiTest, WritesUtf8WithKindPrefixesAndAnswersFromItsSetting) {
  ui::cli::SetLanguage(ui::cli::Language::kEnglish);  // the user's language may be Thai
  std::ostringstream out;
  ui::ConsoleUi no(false, &out);
  ui::ScopedUi installed(no);
  // The message procedures take code page 874 text, while the console writes UTF-8, so the
  // expected text below is the plain literal.
  ui::ShowInformation(platform::Utf8ToCp874("การทำงานเสร็จเรียบร้อยแล้ว"));
  ui::ShowError("10230: Cannot add duplicate key");
  ui::ShowMessageBox(ui::kWarning, "careful");
  EXPECT_FALSE(ui::AskYesNo("Go on"));
  EXPECT_FALSE(ui::AskRecovery({"A.SAV", "1 byte(s)", "2 byte(s)"}));
  EXPECT_THROW(ui::EndOperation(), ui::OperationEnded);
  EXPECT_EQ(out.str(),
            "Information: การทำงานเสร็จเรียบร้อยแล้ว\n"
            "Error: 10230: Cannot add duplicate key\n"
            "Warning: careful\n"
            "Confirm: Go on? [No]\n"
            "Confirm: a file left by an interrupted repair was found: A.SAV (1 byte(s)), the file in use has 2 byte(s). "
            "Move it back into place [No]\n");

  // A Yes to the questions is no Yes to moving an older saved file back;
  // that takes its own setting.
  std::ostringstream yes_out;
  ui::ConsoleUi yes(true, &yes_out);
  // Installed while the first ScopedUi is still alive. The scopes end in the reverse order of
  // their declaration, so they must stay nested like this.
  ui::ScopedUi installed_yes(yes);
  EXPECT_TRUE(ui::AskYesNo("Go on"));
  EXPECT_FALSE(ui::AskRecovery({"A.SAV", "1 byte(s)", "0 byte(s)"}));
  // The opposite pair of settings, No to questions and Yes to recovery, shows that neither answer
  // follows from the other.
  ui::ConsoleUi restore(false, &yes_out, true);
  ui::ScopedUi installed_restore(restore);
  EXPECT_FALSE(ui::AskYesNo("Go on"));
  EXPECT_TRUE(ui::AskRecovery({"A.SAV", "1 byte(s)", "0 byte(s)"}));
}

TEST(CurrentUiTest, DefaultIsAConsoleThatAnswersNo) {
  ui::cli::SetLanguage(ui::cli::Language::kEnglish);
  // Taking the installed Ui away makes CurrentUi fall back to its default. The previous pointer is
  // kept so that the last line can put it back for the tests that follow.
  ui::Ui* previous = ui::SetUi(nullptr);
  EXPECT_NE(dynamic_cast<ui::ConsoleUi*>(&ui::CurrentUi()), nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ui::AskYesNo("Default"));
  // Unlike the consoles above, which were given a stream, the default one writes to standard
  // error.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Confirm: Default? [No]\n");
  ui::SetUi(previous);
}

}  // namespace
