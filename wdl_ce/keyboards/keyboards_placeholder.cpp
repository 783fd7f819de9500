// keyboards
