// The calls a recorder has noted: added by whichever thread makes them,
// taken by the test.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

template <class Call>
class CallLog {
public:
    void Add(Call call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }

    // The calls added since the last take, in order.
    std::vector<Call> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Call> calls;
        calls.swap(m_calls);
        return calls;
    }

private:
    std::mutex m_mutex;
    std::vector<Call> m_calls;
};
