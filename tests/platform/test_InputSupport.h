#pragma once
// Shared by the input tests: a frame's events as comparable (type, param)
// pairs, and a fixture that opens a viewport and an input device on it.
#include "platform/CInputDevice.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace inputtest {

typedef std::vector<std::pair<int, int>> EventList;

// The events of the frame the device built last, in order.
inline EventList Events(const CInputDevice& device)
{
    EventList list;
    for (const CInputEvent& event : device.GetEvents()) list.emplace_back(event.m_nType, event.m_nParam);
    return list;
}

// Creates a 640x480 viewport and initialises the device on it (windowed).
template <class TViewport, class TDevice>
class CInputFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_viewport.Create(nullptr, 640, 480, 0), 1);
        ASSERT_EQ(m_device.Init(nullptr, &m_viewport, nullptr, 1), 1);
    }

    TViewport m_viewport;
    TDevice m_device;
};

} // namespace inputtest
