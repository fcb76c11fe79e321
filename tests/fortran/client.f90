! A client in the host's own language. Every routine is an external procedure called as
! Fortran calls one: each argument by address, and behind the declared arguments the
! lengths of the character arguments, which the compiler appends by itself.
module checks
  implicit none
  integer :: failures = 0, passes = 0
contains
  subroutine check_close(what, got, want, tolerance)
    character(*), intent(in) :: what
    double precision, intent(in) :: got, want, tolerance
    if (abs(got - want) <= tolerance * max(1d0, abs(want))) then
      passes = passes + 1
    else
      failures = failures + 1
      print '(a, a, 2(1x, es24.16))', 'FAILED: ', what, got, want
    end if
  end subroutine

  subroutine check_integer(what, got, want)
    character(*), intent(in) :: what
    integer, intent(in) :: got, want
    if (got == want) then
      passes = passes + 1
    else
      failures = failures + 1
      print '(a, a, 2(1x, i0))', 'FAILED: ', what, got, want
    end if
  end subroutine
end module

program fortran_client
  use checks
  implicit none
  double precision, external :: s15abf, g01eaf, pks2
  double precision :: x, p, d
  integer :: ifail, n

  ! A function result; the failure indicator preset by the library.
  x = 1.96d0
  ifail = 99
  p = s15abf(x, ifail)
  call check_close('S15ABF$(1.96)', p, 0.9750021048517795d0, 1d-15)
  call check_integer('S15ABF$ IFAIL', ifail, 0)

  ! A character argument whose length the library receives and passes on.
  p = g01eaf('Upper', x, ifail)
  call check_close('G01EAF$(Upper, 1.96)', p, 0.024997895148220435d0, 1d-14)
  call check_integer('G01EAF$ IFAIL', ifail, 0)
  p = g01eaf('L', x, ifail)
  call check_close('G01EAF$(L, 1.96)', p, 0.9750021048517795d0, 1d-15)

  ! A function of the library's own with no failure indicator: published exact values.
  n = 20
  d = 0.2d0
  call check_close('PKS2(20, 0.2)', pks2(n, d), 0.647279826376584d0, 1d-14)
  n = 25
  d = 0.144d0
  call check_close('PKS2(25, 0.144)', pks2(n, d), 0.3736562231755258d0, 1d-14)

  print '(i0, a, i0, a)', passes, ' passed, ', failures, ' failed'
  if (failures /= 0) error stop 1
end program
