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

std::unique_ptr<ProgressSeam>& current()
{
    static std::unique_ptr<ProgressSeam> seam = std::make_unique<SilentProgress>();
    return seam;
}

} // namespace

ProgressSeam& progress()
{
    return *current();
}

std::unique_ptr<ProgressSeam> setProgress(std::unique_ptr<ProgressSeam> seam)
{
    std::unique_ptr<ProgressSeam> previous = std::move(current());
    current() = seam ? std::move(seam) : std::make_unique<SilentProgress>();
    return previous;
}

} // namespace tav
