#pragma once

// One reader's share of its book's page folder. Readers on the same book use the same folder, so
// a reader has it deleted on closing only when no other reader still holds it.
class PageFolderShare
{
public:
    // Takes a share of the page folder of that row id.
    void hold(int rowId);
    // Gives the share back, the folder deleted on a worker when it was the last; returns at once. A
    // reader that never took one has the folder deleted only while nobody holds it.
    void letGo(int rowId);

private:
    bool m_held = false;
};
