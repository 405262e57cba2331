#pragma once

// Whose a run's user ids are. In the machine's own user namespace they are the machine's users, and
// uid 0 is the machine's superuser. In one that a user made (unshare -r, a rootless container), at
// any depth, its superuser is that user, with no more rights than that user has: the machine's
// files of other users show there as the overflow id, and no change of identity there reaches
// beyond the user. Its id map says only which ids of the namespace above it stands for, and that
// one may be another namespace a user made: the machine's own is known instead by what no user can
// make, the kernel's own inode for its initial namespace.
namespace UserNamespace {

// Whether this run is in the machine's own user namespace: /proc/self/ns/user has the inode the
// kernel gives its initial namespace alone (PROC_USER_INIT_INO). Where that file cannot be looked
// at, the run is taken to be in it, so that a run as the superuser still decides for itself.
bool isTheMachines();

} // namespace UserNamespace
