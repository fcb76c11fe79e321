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
  double precision, external :: s15abf, g01eaf, pks2, cosine_less_x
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

  call linear_system
  call distances
  call goodness_of_fit
  call root_of_host_function

  print '(i0, a, i0, a)', passes, ' passed, ', failures, ' failed'
  if (failures /= 0) stop 1
contains

  ! Matrices with leading dimensions larger than the order: rows (1, 2) and (3, 4) held in
  ! a 3 x 2 array, factorized, the determinant -2 as mantissa and power of two, then
  ! A x = (5, 11) solved for x = (1, 2) in a right-hand side of leading dimension 5.
  subroutine linear_system
    integer, parameter :: lda = 3, ldb = 5
    double precision :: a(lda, 2), piv(2), b(ldb, 1), dmant, tol
    integer :: iexp, ifail
    a = -99d0
    a(1, :) = [1d0, 2d0]
    a(2, :) = [3d0, 4d0]
    b = -99d0
    b(1:2, 1) = [5d0, 11d0]
    tol = epsilon(1d0)
    ifail = 99
    call f03aff(2, tol, a, lda, dmant, iexp, piv, ifail)
    call check_integer('F03AFF$ IFAIL', ifail, 0)
    call check_close('F03AFF$ determinant', dmant * 2d0**iexp, -2d0, 1d-15)
    if (abs(dmant) < 1d0 / 16d0 .or. abs(dmant) >= 1d0) call check_close('F03AFF$ mantissa range', dmant, 0.5d0, 0d0)
    call check_close('F03AFF$ row 3 untouched', a(3, 1), -99d0, 0d0)
    call f04ajf(2, 1, a, lda, piv, b, ldb)
    call check_close('F04AJF$ x(1)', b(1, 1), 1d0, 1d-15)
    call check_close('F04AJF$ x(2)', b(2, 1), 2d0, 1d-15)
    call check_close('F04AJF$ b(3) untouched', b(3, 1), -99d0, 0d0)
  end subroutine

  ! Three character arguments whose lengths the library does not read: the compiler's
  ! lengths arrive all the same. Bray-Curtis and Canberra are done here, the other
  ! measures forwarded. Observations (1, 2), (3, 1) and (0, 5), a leading dimension of 4.
  subroutine distances
    integer, parameter :: n = 3, m = 2, ldx = 4
    double precision :: xdata(ldx, m), s(m), dist(3)
    integer :: incl(m), ifail, k
    character(len=1), parameter :: codes(3) = ['A', 'E', 'S']
    double precision :: forwarded(3, 3)
    xdata = -99d0
    xdata(1:3, 1) = [1d0, 3d0, 0d0]
    xdata(1:3, 2) = [2d0, 1d0, 5d0]
    incl = 1
    ! The pairs in packed order (2,1), (3,1), (3,2).
    call g03eaf('Initialise', 'Bray-Curtis', 'Unscaled', n, m, xdata, ldx, incl, s, dist, ifail)
    call check_integer('G03EAF$ B IFAIL', ifail, 0)
    call check_close('G03EAF$ B d(2,1)', dist(1), 3d0 / 7d0, 1d-15)
    call check_close('G03EAF$ B d(3,1)', dist(2), 0.5d0, 1d-15)
    call check_close('G03EAF$ B d(3,2)', dist(3), 7d0 / 9d0, 1d-15)
    ! Canberra: the zero replaced by a fifth of the smallest positive value, 0.2.
    call g03eaf('i', 'c', 'u', n, m, xdata, ldx, incl, s, dist, ifail)
    call check_integer('G03EAF$ C IFAIL', ifail, 0)
    call check_close('G03EAF$ C d(2,1)', dist(1), 5d0 / 12d0, 1d-15)
    call check_close('G03EAF$ C d(3,1)', dist(2), 23d0 / 42d0, 1d-15)
    call check_close('G03EAF$ C d(3,2)', dist(3), 37d0 / 48d0, 1d-15)
    forwarded(:, 1) = [3d0, 4d0, 7d0]
    forwarded(:, 2) = [sqrt(5d0), sqrt(10d0), 5d0]
    forwarded(:, 3) = [5d0, 10d0, 25d0]
    do k = 1, 3
      call g03eaf('I', codes(k), 'U', n, m, xdata, ldx, incl, s, dist, ifail)
      call check_integer('G03EAF$ ' // codes(k) // ' IFAIL', ifail, 0)
      call check_close('G03EAF$ ' // codes(k) // ' d(2,1)', dist(1), forwarded(1, k), 1d-15)
      call check_close('G03EAF$ ' // codes(k) // ' d(3,1)', dist(2), forwarded(2, k), 1d-15)
      call check_close('G03EAF$ ' // codes(k) // ' d(3,2)', dist(3), forwarded(3, k), 1d-15)
    end do
    ! A code outside the table: the failure comes back through IFAIL.
    call g03eaf('X', 'B', 'U', n, m, xdata, ldx, incl, s, dist, ifail)
    call check_integer('G03EAF$ mode X IFAIL', ifail, 1)
  end subroutine

  ! Two character arguments whose lengths the library receives: the Weibull case is done
  ! here, the normal one forwarded.
  subroutine goodness_of_fit
    double precision :: sample(4), sorted(4), par(2), dstat, zstat, pval
    double precision :: normal_sample(5), normal_sorted(5)
    integer :: ifail
    sample = [1d0, 2d0, 0.5d0, 1d0]
    par = [1d0, 1d0]
    call g08cbf(4, sample, 'Weibull', par, 'Supplied', 1, dstat, zstat, pval, sorted, ifail)
    call check_integer('G08CBF$ W IFAIL', ifail, 0)
    call check_close('G08CBF$ W D', dstat, 1d0 - exp(-0.5d0), 1d-15)
    call check_close('G08CBF$ W Z', zstat, 2d0 * (1d0 - exp(-0.5d0)), 1d-15)
    call check_close('G08CBF$ W P', pval, 0.4583699190890633d0, 1d-13)
    call check_close('G08CBF$ W sorted', sorted(2), 1d0, 0d0)
    normal_sample = [-1.2d0, 0.3d0, 0.8d0, 1.5d0, -0.4d0]
    par = [0d0, 1d0]
    call g08cbf(5, normal_sample, 'N', par, 'S', 1, dstat, zstat, pval, normal_sorted, ifail)
    call check_integer('G08CBF$ N IFAIL', ifail, 0)
    call check_close('G08CBF$ N D', dstat, 0.21791142218895254d0, 1d-14)
    call check_close('G08CBF$ N P', pval, 0.9288267663422332d0, 1d-10)
    ! PMODE's length matters: 'Q' is no parameter mode.
    call g08cbf(4, sample, 'W', par, 'Q', 1, dstat, zstat, pval, sorted, ifail)
    call check_integer('G08CBF$ W mode Q IFAIL', ifail, 4)
  end subroutine

  ! A host function passed as a procedure; the library calls it itself.
  subroutine root_of_host_function
    double precision :: xa, xb, xtol, ftol, root
    integer :: ifail
    xa = 0d0
    xb = 1d0
    xtol = 1d-12
    ftol = 0d0
    ifail = 99
    call c05adf(xa, xb, xtol, ftol, cosine_less_x, root, ifail)
    call check_integer('C05ADF$ IFAIL', ifail, 0)
    call check_close('C05ADF$ root of cos x - x', root, 0.7390851332151607d0, 1d-11)
  end subroutine
end program

double precision function cosine_less_x(x)
  double precision, intent(in) :: x
  cosine_less_x = cos(x) - x
end function
