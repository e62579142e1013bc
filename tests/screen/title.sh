#!/usr/bin/env bash
# The console title: a shell started as its own program takes "Kivo/NT Prompt" as its base
# title and keeps it while it runs internal commands.
set -u
bin=$1
source "$(dirname "$0")/lib.sh"
screen_scratch
screen_start 100 20 wine64 "$bin/kiv.exe"
screen_wait '^\[.*\]$' 30 || exit 1
title() { tm display -p -t t '#{pane_title}'; }
[ "$(title)" = "Kivo/NT Prompt" ] || { echo "title is '$(title)'"; exit 1; }
send 'echo one' Enter
screen_wait '^one$' || exit 1
[ "$(title)" = "Kivo/NT Prompt" ] || { echo "title changed to '$(title)'"; exit 1; }
send 'exit' Enter
session_gone 10 || { echo "shell did not end"; exit 1; }
echo ok
