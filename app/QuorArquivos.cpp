/*
 * Bodies of TQuor members for archives, text encoding, hashing and the support password: none of
 * them reads its arguments or changes anything, Compacta answers false, and the functions that
 * return text give a null QString.
 */
#include "app/QuorTools.h"
#include "app/QuorProgresso.h"

// Provisório: implementação a completar.

void TQuor::Descompacta(const QString& arquivo, const QString& pastaDestino,
                     std::shared_ptr<IQuorProgresso> progresso)
{
    
}

bool TQuor::Compacta(const QStringList& arquivos, const QString& arquivo,
                  std::shared_ptr<IQuorProgresso> progresso)
{
    return false;
}

QString TQuor::Codifica(const QString& texto)
{
    return {};
}

QString TQuor::Decodifica(const QString& texto)
{
    return {};
}

QString TQuor::Sha1Texto(const QString& texto)
{
    return {};
}

QString TQuor::ExtraiSha1(const QString& arquivo)
{
    return {};
}

QString TQuor::SenhaSuporte()
{
    return {};
}

TQuor::TQuor() = default;
TQuor::~TQuor() = default;
