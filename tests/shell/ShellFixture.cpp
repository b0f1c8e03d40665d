/*
 * Drives a shown main frame the way a user would and records what a view asks of its panel. Items
 * are looked up by position and clicked with real mouse events. The event loop helper lets timers
 * and queued work run until a condition holds, and the spy panel logs its calls as strings that
 * tests match exactly.
 */
#include "ShellFixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

bool runEventLoopUntil(const std::function<bool()>& condition, int timeoutMs) {
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || elapsed.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(10);
    if (!condition())
        loop.exec();
    return condition();
}

ShellFixture::ShellFixture() { frame.show(); }

bool ShellFixture::shown() { return QTest::qWaitForWindowExposed(&frame); }

QTreeWidgetItem* ShellFixture::node(int device, std::initializer_list<int> path) {
    QTreeWidgetItem* item = tree().deviceItem(device);
    // A position out of range gives null, which the remaining steps carry through to the caller.
    for (int child : path)
        item = item ? item->child(child) : nullptr;
    return item;
}

void ShellFixture::click(QTreeWidgetItem* item) {
    // An item under a collapsed parent has no rectangle on screen to click.
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree().scrollToItem(item);
    const QRect area = tree().visualItemRect(item);
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, area.center());
}

void SpyPanel::Activate(std::uint8_t device, std::uint16_t subIndex) {
    deviceIndex = device;
    calls.push_back("Activate " + std::to_string(device) + " " + std::to_string(subIndex));
    if (onActivate)
        onActivate();
}

void SpyPanel::Resize(int cx, int cy) { calls.push_back("Resize " + std::to_string(cx) + " " + std::to_string(cy)); }

int SpyPanel::count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}
