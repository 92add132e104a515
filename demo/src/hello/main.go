// Command hello greets the world; lorix's demo reads its README.
package main

func main() {
	println("hello from github.com/lorix-dev/hello")
}
