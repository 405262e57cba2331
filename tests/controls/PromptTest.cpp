#include "ShownQuestion.h"

#include "controls/Prompt.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

TEST(PromptAskOver, AnswersForTheWindowOnlyWhileItIsOpenAndBlocksNothing)
{
    struct Case
    {
        const char* label;
        std::function<void(QPointer<QWidget>&, QMessageBox*)> user; // with the question up
        std::optional<bool> answer;
    };
    const Case cases[] = {
        {"the action button",
         [](auto&, QMessageBox* box) { ShownQuestion::answer(box, QMessageBox::AcceptRole); }, true},
        {"the cancel button",
         [](auto&, QMessageBox* box) { ShownQuestion::answer(box, QMessageBox::RejectRole); }, false},
        {"the question's own close: the cancel button", [](auto&, QMessageBox* box) { box->close(); }, false},
        {"the window closed", [](QPointer<QWidget>& window, QMessageBox*) { window->close(); }, std::nullopt},
        {"the window hidden", [](QPointer<QWidget>& window, QMessageBox*) { window->hide(); }, std::nullopt},
        {"the window deleted", [](QPointer<QWidget>& window, QMessageBox*) { delete window.data(); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QPointer<QWidget> window = new QWidget;
        window->show();
        bool blocked = false;
        std::optional<bool> answer;
        const bool hung = ShownQuestion::whileUp(
            [&] {
                answer = Prompt::askOver(window, {QStringLiteral("Go on?"), QStringLiteral("Why not."),
                                                  QStringLiteral("Go on"), QStringLiteral("Stop")});
            },
            /*exposed=*/false,
            [&](QMessageBox* box) {
                blocked = QGuiApplication::modalWindow() != nullptr;
                c.user(window, box);
            });
        EXPECT_EQ(answer, c.answer);
        EXPECT_FALSE(blocked);
        EXPECT_FALSE(hung) << "the question outlived what should have ended it";
        EXPECT_EQ(ShownQuestion::find(), nullptr) << "the question stayed";
        delete window.data();
    }
}
