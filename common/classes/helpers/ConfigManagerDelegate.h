#pragma once
// What a listener of the remote configuration implements. The
// configuration manager tells its listeners, in the order they registered,
// after a new configuration document has been stored; they read the new
// document themselves. The configuration manager names this interface
// ConfigManager::Delegate.

class ConfigManagerDelegate {
public:
    virtual void onConfigChanged() = 0;
    virtual ~ConfigManagerDelegate() = default;
};
