#pragma once
// Command ids of menus, accelerators and toolbars. The program keeps its historic command
// numbers, but wxWidgets takes item ids below 32767 only; the numbers from 32767 up (32767 to
// 59441 in use) are moved down into 6087 to 32761, above wxWidgets' own ids (its stock ids end at
// 5999, and some of its windows number their children a few above that) and clear of the
// program's numbers below 32767. Every place that makes or handles a command names it through
// CommandId, so the mapping is in one place and ranges stay ranges.

constexpr int CommandIdShift = 32767 - 6087;

constexpr int CommandId(int number)
{
    return number < 32767 ? number : number - CommandIdShift;
}
