#include "identity/RunIdentity.h"

#include "Logging.h"
#include "identity/DataFolderUser.h"
#include "identity/PlatformChoice.h"
#include "identity/RefusalBox.h"

#include <optional>

namespace RunIdentity {

std::unique_ptr<QApplication> take(int& argc, char** argv)
{
    // Before the toolkit is made: it reads files of HOME and reaches the display, which a run as
    // the superuser does as the user it becomes, or not at all.
    const auto tell = [&argc, argv](const QString& why) { RefusalBox::show(argc, argv, why); };
    const std::optional<DataFolderUser::Decision> run = DataFolderUser::actAsOwnerOf(tell);
    if (!run)
        return nullptr;
    // A run that became another user may find the display closed to that user: it ends in its own
    // words, not in the toolkit's.
    const bool asAnotherOnADisplay = run->kind == DataFolderUser::Decision::Kind::Becomes &&
                                     !PlatformChoice::showsNoWindow(PlatformChoice::asked());
    if (asAnotherOnADisplay)
        PlatformChoice::fallBackToNone();
    auto application = std::make_unique<QApplication>(argc, argv);
    if (asAnotherOnADisplay && !PlatformChoice::showsWindows()) {
        qCWarning(lcIdentity).noquote() << DataFolderUser::cannotReachTheDisplay(run->owner);
        return nullptr;
    }
    return application;
}

} // namespace RunIdentity
