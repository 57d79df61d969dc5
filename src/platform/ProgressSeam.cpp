/*
 * Keeps the one progress display of the process behind progress(), starting with a silent one so
 * that callers needn't test for its presence.
 */
#include "ProgressSeam.h"

namespace tav {
namespace {

class SilentProgress : public ProgressSeam
{
public:
    void setMaximum(int) override {}
    void setCaption(const QString&) override {}
    void setValue(int) override {}
    void hide() override {}
};

std::unique_ptr<ProgressSeam>& currentProgress()
{
    static std::unique_ptr<ProgressSeam> seam = std::make_unique<SilentProgress>();
    return seam;
}

} // namespace

ProgressSeam& progress()
{
    return *currentProgress();
}

// Ownership passes both ways; null puts the silent display back, so progress() has an object to
// return.
std::unique_ptr<ProgressSeam> setProgress(std::unique_ptr<ProgressSeam> seam)
{
    std::unique_ptr<ProgressSeam> previous = std::move(currentProgress());
    currentProgress() = seam ? std::move(seam) : std::make_unique<SilentProgress>();
    return previous;
}

} // namespace tav
