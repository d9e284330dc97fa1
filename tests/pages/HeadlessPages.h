#pragma once

#include "tests/pages/PagesFixture.h"
#include "tests/support/HeadlessCanvas.h"

#include <memory>

namespace omnar::test {

// The editor's pages on the headless vector back end: once the editor opens,
// its context draws real pixels at 1920 x 1200.
class HeadlessPagesFixture : public PagesFixture {
protected:
    HeadlessPagesFixture() {
        editor->SetMakeGraphicsFunc([this] {
            return std::make_unique<vx::test::AttachingHeadlessCanvas>(*editor, 1920, 1200, 1.f);
        });
    }
    vx::test::AttachingHeadlessCanvas& Headless() {
        return static_cast<vx::test::AttachingHeadlessCanvas&>(*editor->GetGraphics());
    }
};

} // namespace omnar::test
