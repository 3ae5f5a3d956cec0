#pragma once
// Root passes every permission check, so a read-only or unreadable file would not be so to a
// test run as root. For its lifetime this takes away, from the running thread only, the rights
// that let it (they stay permitted and come back at the end): file modes then count as for anyone.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class WithoutOverridingPermissions {
public:
    WithoutOverridingPermissions()
    {
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        syscall(SYS_capset, &header_, reduced);
    }
    ~WithoutOverridingPermissions() { syscall(SYS_capset, &header_, saved_); }
    WithoutOverridingPermissions(const WithoutOverridingPermissions&) = delete;
    WithoutOverridingPermissions& operator=(const WithoutOverridingPermissions&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};
