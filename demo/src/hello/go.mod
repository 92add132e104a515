module github.com/lorix-dev/hello

go 1.19
