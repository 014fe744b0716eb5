/*
 * Gives each test a started core on a fake platform with both windows built on it, so that a test
 * can work the widgets and read the outcome from the core or from the fake.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <memory>

#include "app/Tachograph.h"
#include "app/qt/TForm1.h"
#include "app/qt/TForm3.h"
#include "platform/fake/FakePlatform.h"

namespace drovana::qt {

// Both windows on the fake platform, the main window shown.
class ViewsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(tacho.FormCreate(), Tachograph::StartResult::Started);
        form3 = std::make_unique<TForm3>(tacho);
        form1 = std::make_unique<TForm1>(tacho, [this]() -> TForm3& { return *form3; });
        form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    }

    template <typename T>
    T* Control(QWidget& form, const char* name) {
        // A wrong name or type is reported here, but the caller still gets the null pointer.
        T* control = form.findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // The order counts: tacho is built from fake, the windows from tacho, and destruction runs
    // backwards.
    fake::FakePlatform fake;
    Tachograph tacho{fake.ports()};
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm1> form1;
};

}  // namespace drovana::qt
