#!/usr/bin/env bash
# classify-mpi as a cluster runs it. Two network namespaces joined by a veth
# pair stand for two machines (10.231.0.1 and 10.231.0.2), each with a host
# name and an sshd of its own; mpirun, in the first, reads a host file that
# names the two addresses, one slot each, and starts the second host's
# process through ssh. Checks that training and predicting write the bytes
# of a 2-process run on one machine, then kills the second host's process in
# the middle of a training and of a prediction: mpirun must end, with a
# non-zero status, and the model and predictions written before must be left
# as they were, with nothing beside them. Everything it starts and makes goes
# away when it ends. Needs root for the namespaces; where they cannot be made
# it says why and succeeds, except under CI=true, where it fails.
# Usage: tools/cluster_check.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
program=$build/bin/classify-mpi
[ -x "$program" ] || { echo "cluster check: no $program (is Open MPI installed?)"; exit 1; }

skip() {
  if [ "${CI:-}" = true ]; then
    echo "cluster check: $1; under CI it must run" >&2
    exit 1
  fi
  echo "cluster check skipped: $1"
  exit 0
}

[ "$(id -u)" -eq 0 ] || skip "network namespaces need root"

work=$(mktemp -d "${TMPDIR:-/tmp}/cluster_check.XXXXXX")
hosts=("cluster-a-$$" "cluster-b-$$")
made=()
sshds=()
cleanup() {
  set +e
  # The sshds, then whatever still runs in the namespaces (a job cut short):
  # all started here.
  [ ${#sshds[@]} -eq 0 ] || kill -TERM "${sshds[@]}" 2>/dev/null
  for ns in "${made[@]}"; do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
  done
  # Waited for, they end without a word from the shell.
  [ ${#sshds[@]} -eq 0 ] || wait "${sshds[@]}" 2>/dev/null
  for ns in "${made[@]}"; do ip netns delete "$ns" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 141' PIPE
trap 'exit 143' TERM

fail() {
  echo "cluster check: $1" >&2
  exit 1
}

# Runs a command on host 0 or 1: in that host's network namespace, under
# its own host name (its own UTS namespace).
on_host() {
  local host=$1
  shift
  # shellcheck disable=SC2016 # the inner shell expands them
  ip netns exec "${hosts[$host]}" unshare --uts \
    sh -c 'hostname "$0" && exec "$@"' "${hosts[$host]}" "$@"
}

echo "== cluster: two namespaces, a veth pair, an sshd in each"
for ns in "${hosts[@]}"; do
  ip netns add "$ns" 2>"$work/netns.err" || skip "ip netns add: $(cat "$work/netns.err")"
  made+=("$ns")
done
address=(10.231.0.1 10.231.0.2)
subnet=10.231.0.0/24
ip link add cluster0 netns "${hosts[0]}" type veth peer name cluster0 netns "${hosts[1]}"
for host in 0 1; do
  ip -n "${hosts[$host]}" address add "${address[$host]}/24" dev cluster0
  ip -n "${hosts[$host]}" link set lo up
  ip -n "${hosts[$host]}" link set cluster0 up
done

# Throwaway keys: one for both hosts, one for the client.
ssh-keygen -q -t ed25519 -N '' -C cluster-host -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -C cluster-client -f "$work/client_key"
cp "$work/client_key.pub" "$work/authorized_keys"
# sshd's privilege separation folder, which only a started service makes.
mkdir -p /run/sshd
# Each sshd with its own configuration and pid file, none of the system's.
for host in 0 1; do
  cat >"$work/sshd_$host.conf" <<EOF
ListenAddress ${address[$host]}
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
StrictModes no
UsePAM no
PidFile $work/sshd_$host.pid
EOF
  on_host "$host" /usr/sbin/sshd -D -f "$work/sshd_$host.conf" -E "$work/sshd_$host.log" &
  sshds+=($!)
done
# The client's own configuration, in place of the system's: the throwaway
# key, no questions, no known hosts kept.
cat >"$work/ssh_config" <<EOF
Host *
  IdentityFile $work/client_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking no
  UserKnownHostsFile /dev/null
  LogLevel ERROR
  ConnectTimeout 5
EOF
# Until the second host answers from the first (its sshd starts in the
# background).
for ((try = 0; ; ++try)); do
  reply=$(on_host 0 timeout 10 ssh -F "$work/ssh_config" "${address[1]}" hostname 2>"$work/ssh.err") \
    && break
  ((try < 50)) || fail "no ssh login on ${address[1]}: $(cat "$work/ssh.err" "$work"/sshd_*.log)"
  sleep 0.1
done
[ "$reply" = "${hosts[1]}" ] || fail "ssh to ${address[1]} reached host '$reply'"

# The data, the outputs and the programs by absolute paths, the same on both
# hosts (they share the file system, as a cluster's shared storage).
"$build/bin/make_demo_set" "$work/data" 8 4 >/dev/null
# The training list 800 times over: a job of a few seconds, to be cut short.
once=$(<"$work/data/train.txt")
for ((i = 0; i < 800; ++i)); do printf '%s\n' "$once"; done >"$work/data/long.txt"
mkdir "$work/local" "$work/cluster"
printf '%s slots=1\n' "${address[@]}" >"$work/hosts"
# shellcheck disable=SC2054 # tcp,self is one word: the list of Open MPI's transports
mpi=(--allow-run-as-root --mca btl tcp,self)
limit=60 # seconds for a job; one takes a few
local_run=(timeout "$limit" mpirun "${mpi[@]}" --oversubscribe -np 2 "$program")
cluster_run=(on_host 0 timeout "$limit" mpirun "${mpi[@]}" --hostfile "$work/hosts" -np 2
             --mca plm_rsh_agent ssh --mca plm_rsh_args "-F $work/ssh_config"
             --mca btl_tcp_if_include "$subnet" --mca oob_tcp_if_include "$subnet" "$program")
train=(-t -d "$work/data/train.txt")
predict=(-p -d "$work/data/test.txt")

echo "== cluster: training and predicting, one process a host, against one machine"
"${local_run[@]}" "${train[@]}" -m "$work/local/model.txt" >"$work/local/train.out" \
  || fail "2 local processes could not train"
"${local_run[@]}" "${predict[@]}" -m "$work/local/model.txt" -l "$work/local/predictions.txt" \
  >"$work/local/predict.out" || fail "2 local processes could not predict"
"${cluster_run[@]}" "${train[@]}" -m "$work/cluster/model.txt" >"$work/cluster/train.out" \
  2>"$work/cluster.err" || fail "the cluster could not train: $(cat "$work/cluster.err")"
"${cluster_run[@]}" "${predict[@]}" -m "$work/cluster/model.txt" \
  -l "$work/cluster/predictions.txt" >"$work/cluster/predict.out" 2>"$work/cluster.err" \
  || fail "the cluster could not predict: $(cat "$work/cluster.err")"
for file in model.txt predictions.txt train.out predict.out; do
  cmp "$work/local/$file" "$work/cluster/$file" || fail "the cluster's $file differs"
done
grep -q "Trained 4 classifiers in 2 processes" "$work/cluster/train.out" \
  || fail "the cluster's training did not say it trained in 2 processes"

# Runs the cluster's job in the background, kills the second host's process
# once it has worked for a moment, and checks the job's end.
kill_second_host() {
  local what=$1
  shift
  cp -a "$work/cluster" "$work/before"
  "${cluster_run[@]}" "$@" >"$work/killed.out" 2>"$work/killed.err" &
  local job=$! victim='' started=$SECONDS
  # Until it starts there, while the job runs, within the job's time limit.
  while [ -z "$victim" ] && kill -0 "$job" 2>/dev/null && ((SECONDS - started < limit)); do
    for pid in $(ip netns pids "${hosts[1]}"); do
      if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = classify-mpi ]; then victim=$pid; fi
    done
    [ -n "$victim" ] || sleep 0.05
  done
  [ -n "$victim" ] || fail "$what: no classify-mpi started on ${address[1]}: $(cat "$work/killed.err")"
  sleep 0.5
  kill -KILL "$victim" || fail "$what: the process on ${address[1]} ended before it was killed"
  local killed_at=$EPOCHREALTIME status=0
  wait "$job" || status=$?
  local took=$(((${EPOCHREALTIME/./} - ${killed_at/./}) / 1000))
  [ "$status" -ne 124 ] || fail "$what: mpirun did not end within $limit s of its start"
  [ "$status" -ne 0 ] || fail "$what: mpirun ended with status 0 after a process was killed"
  ! grep -q Trained "$work/killed.out" || fail "$what: the job finished before the kill"
  diff -rq "$work/before" "$work/cluster" || fail "$what: the earlier files changed"
  rm -rf "$work/before"
  echo "$what: a process killed on ${address[1]}, mpirun ended with status $status $took ms later"
}

echo "== cluster: the second host's process killed"
kill_second_host training -t -d "$work/data/long.txt" -m "$work/cluster/model.txt"
kill_second_host predicting -p -d "$work/data/long.txt" -m "$work/cluster/model.txt" \
  -l "$work/cluster/predictions.txt"
echo "== cluster: passed"
