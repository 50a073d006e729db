/*
 * Gives TQuor's dialog methods bodies that open no window. The message methods return at once,
 * while the confirmation, input and file selection methods return false, or 0 in ConfirmaOpcoes.
 * The reference parameters are never written, so a caller keeps whatever value it passed in. The
 * methods share no state here and can be called in any order.
 */
#include "app/QuorTools.h"
#include "app/QuorProgresso.h"

// Provisório: implementação a completar.

void TQuor::Aviso(const QString& titulo, const QString& mensagem)
{
    
}

void TQuor::Erro(const QString& titulo, const QString& mensagem)
{
    
}

bool TQuor::Confirma(const QString& titulo, const QString& mensagem)
{
    return false;
}

int TQuor::ConfirmaOpcoes(const QString& titulo, const QString& mensagem,
                       const QString& opcao1, const QString& opcao2, int padrao)
{
    // The result does not depend on padrao: a call with padrao 2 gets 0 back just like a call with
    // padrao 0.
    return 0;
}

bool TQuor::InputData(const QString& titulo, QDate& data)
{
    return false;
}

bool TQuor::InputTexto(const QString& titulo, QString& texto, bool obrigatorio,
                    bool minusculo, bool senha)
{
    return false;
}

bool TQuor::InputMemo(const QString& titulo, QString& texto, int minimo, int maximo)
{
    return false;
}

bool TQuor::InputValor(const QString& titulo, Currency& valor, int decimais)
{
    return false;
}

bool TQuor::InputInteiro(const QString& titulo, int& valor)
{
    return false;
}

bool TQuor::InputDoc(const QString& titulo, QString& documento, bool obrigatorio, bool somenteCPF)
{
    return false;
}

void TQuor::Sucesso(const QString& mensagem)
{
    
}

bool TQuor::AbreArquivo(const QString& titulo, const QString& filtro, QString& arquivo)
{
    return false;
}

bool TQuor::SelecionaArquivos(const QString& titulo, const QString& filtro, QStringList& arquivos)
{
    return false;
}

bool TQuor::SelecionaPasta(const QString& titulo, QString& pasta, bool lembrar)
{
    return false;
}

void TQuor::Calculadora()
{
    
}

void TQuor::AbreLink(const QString& endereco)
{
    
}

bool TQuor::SalvaArquivo(const QString& titulo, const QString& filtro, QString& arquivo)
{
    return false;
}
