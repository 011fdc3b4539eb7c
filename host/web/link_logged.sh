#!/bin/sh
# Runs a link, its errors kept in a log as well, for the bridge's check of
# what Asyncify said of its list.
#   link_logged.sh LOG COMMAND...
log=$1
shift
status_file=$log.status
{ "$@" 2>&1; echo $? >"$status_file"; } | tee "$log"
exit "$(cat "$status_file")"
