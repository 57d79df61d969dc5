#pragma once
// Long runs of the lower layers (an import, a batch of saves) report their progress through this
// seam; the shell installs its progress window at start. Without one nothing is shown.

#include <QString>
#include <memory>

namespace tav {

class ProgressSeam
{
public:
    virtual ~ProgressSeam() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setValue(int value) = 0;
    virtual void hide() = 0;
};

ProgressSeam& progress();
// Installs a seam; the previous one is given back.
std::unique_ptr<ProgressSeam> setProgress(std::unique_ptr<ProgressSeam> seam);

} // namespace tav
