#pragma once

#include "platform/notifications.h"

#include <QString>

#include <algorithm>
#include <map>
#include <vector>

namespace mocks {

// Keeps what it is given: the groups and channels, and every notification sent, with its channel; the ones
// not cancelled are `Scheduled()`. The permission answers `answer` at once, or, while `holding`, stays
// pending until Answer(). With `forwardTo`, every call also goes on to that service (a real one), which
// then answers the permission.
class RecordingNotifications : public platform::NotificationService {
public:
    struct Sent {
        int id;
        platform::Notification notification;
        QString channelId;
    };

    void RegisterChannelGroup(const platform::NotificationChannelGroup& group) override {
        groups.push_back(group);
        if (forwardTo) forwardTo->RegisterChannelGroup(group);
    }
    void RegisterChannel(const platform::NotificationChannel& channel) override {
        channels.push_back(channel);
        if (forwardTo) forwardTo->RegisterChannel(channel);
    }
    void RequestPermission() override {
        ++permissionRequests;
        status = holding ? platform::NotificationPermission::RequestPending : answer;
        if (forwardTo) forwardTo->RequestPermission();
    }
    platform::NotificationPermission PermissionStatus() const override {
        return forwardTo ? forwardTo->PermissionStatus() : status;
    }
    void Answer() { status = answer; }

    int SendNotification(const platform::Notification& notification, const QString& channelId) override {
        sent.push_back({++_lastId, notification, channelId});
        _scheduled.push_back(_lastId);
        if (forwardTo) _forwarded[_lastId] = forwardTo->SendNotification(notification, channelId);
        return _lastId;
    }
    void CancelScheduled(int id) override {
        std::erase(_scheduled, id);
        if (const auto forwarded = _forwarded.find(id); forwardTo && forwarded != _forwarded.end())
            forwardTo->CancelScheduled(forwarded->second);
    }
    void CancelAllDisplayed() override {
        ++displayedCancels;
        if (forwardTo) forwardTo->CancelAllDisplayed();
    }
    void CancelAllScheduled() override {
        ++scheduledCancels;
        _scheduled.clear();
        if (forwardTo) forwardTo->CancelAllScheduled();
    }

    // The notifications still to fire, in the order sent.
    std::vector<platform::Notification> Scheduled() const {
        std::vector<platform::Notification> scheduled;
        for (const Sent& one : sent) {
            if (std::find(_scheduled.begin(), _scheduled.end(), one.id) != _scheduled.end())
                scheduled.push_back(one.notification);
        }
        return scheduled;
    }

    std::vector<platform::NotificationChannelGroup> groups;
    std::vector<platform::NotificationChannel> channels;
    std::vector<Sent> sent;
    platform::NotificationPermission answer = platform::NotificationPermission::Allowed;
    platform::NotificationPermission status = platform::NotificationPermission::NotRequested;
    bool holding = false;
    platform::NotificationService* forwardTo = nullptr;
    int permissionRequests = 0;
    int displayedCancels = 0;
    int scheduledCancels = 0;

private:
    int _lastId = 0;
    std::vector<int> _scheduled;
    std::map<int, int> _forwarded;
};

}  // namespace mocks
