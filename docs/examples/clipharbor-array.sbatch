#!/bin/bash
#SBATCH --job-name=clipharbor-compress
#SBATCH --array=1-16
#SBATCH --cpus-per-task=8
#SBATCH --mem=4G
#SBATCH --requeue
# One task of a job array compresses its share of a folder's videos into a shared storage
# location. Every task lists the same files; --shard picks its share, --resume lets a requeued
# task go on where it stopped. SOURCES and STORAGE may be set in the environment.
set -euo pipefail
SOURCES=${SOURCES:-/archive/videos}
STORAGE=${STORAGE:-/nfs/compressed}
find "$SOURCES" -type f -name '*.mp4' -print0 |
    xargs -0 --no-run-if-empty clipharbor-cli --storage "$STORAGE" \
        --shard "${SLURM_ARRAY_TASK_ID}/${SLURM_ARRAY_TASK_COUNT}" --resume \
        compress --quality low
