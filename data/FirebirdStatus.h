#pragma once
// Vetor de status de uma chamada ao cliente do Firebird (só para as fontes
// que falam direto com a interface OO do cliente).
#include "data/FirebirdCliente.h"

#include <firebird/Interface.h>

// Status novo a cada chamada; Verifica lança EBanco quando a chamada falhou.
class TStatusFirebird {
public:
    TStatusFirebird() : m_st(MasterFirebird()->getStatus()), m_chk(m_st) {}
    ~TStatusFirebird() { m_st->dispose(); }
    TStatusFirebird(const TStatusFirebird&) = delete;
    TStatusFirebird& operator=(const TStatusFirebird&) = delete;
    Firebird::CheckStatusWrapper* operator&() { return &m_chk; }
    bool Erro() const { return m_chk.getState() & Firebird::IStatus::STATE_ERRORS; }
    void Verifica()
    {
        if (Erro()) LancaErroFirebird(&m_chk);
    }

private:
    Firebird::IStatus* m_st;
    Firebird::CheckStatusWrapper m_chk;
};
