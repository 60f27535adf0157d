// intentionally empty until this folder has sources
