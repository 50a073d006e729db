#pragma once
// Conversões da geração anterior: as buscas genéricas em listas paralelas em
// que o ÚLTIMO texto igual vence (base dos conversores da NF-e), duplicatas
// antigas de alguns conversores comuns, textos de impressão e a lista de UFs.
#include "fiscal/engine/DoxDFeConversao.h"
#include "platform/EstadosBR.h"

#include <QString>
#include <QStringList>
#include <vector>

// Texto -> valor: compara sem distinguir maiúsculas e NÃO para no primeiro:
// o último texto igual vence. Sem achar: o primeiro valor, ok falso. Nunca lança.
template <typename T>
T StrToValorListaPcn(bool& ok, const QString& texto, const QStringList& textos, const std::vector<T>& valores)
{
    ok = false;
    T resultado = valores.empty() ? T{} : valores.front();
    for (size_t i = 0; i < valores.size() && qsizetype(i) < textos.size(); ++i) {
        if (QString::compare(texto, textos.at(qsizetype(i)), Qt::CaseInsensitive) == 0) {
            ok = true;
            resultado = valores[i];
        }
    }
    return resultado;
}

// Valor -> texto: o texto da última posição cujo valor é igual; "" sem achar.
template <typename T>
QString ValorListaToStrPcn(const T& valor, const QStringList& textos, const std::vector<T>& valores)
{
    return ValorListaToStr(valor, textos, valores);
}

// Duas listas paralelas constantes (códigos e valores) sobre as buscas
// genéricas antigas: o último igual vence. Base dos conversores de cada
// documento.
template <typename E>
struct ListaPcn {
    QStringList textos;
    std::vector<E> valores;
    QString Escreve(E valor) const { return ValorListaToStrPcn(valor, textos, valores); }
    E Le(bool& ok, const QString& texto) const { return StrToValorListaPcn(ok, texto, textos, valores); }
};

// Código de um valor numa tabela constante indexada pelo valor; "" fora dela.
template <typename E, size_t N>
QString PorIndice(E valor, const char* const (&codigos)[N])
{
    const size_t i = size_t(valor);
    return i < N ? QString::fromUtf8(codigos[i]) : QString();
}

// Leitor exato (maiúsculas contam) de uma tabela constante, o primeiro igual
// vence; sem achar lança EDoxException "Valor string inválido para <tipo>: <texto>".
template <typename E, size_t N>
E LeExatoOuLanca(const QString& texto, const char* const (&codigos)[N], const char* tipo)
{
    for (size_t i = 0; i < N; ++i)
        if (texto == QString::fromUtf8(codigos[i]))
            return E(i);
    throw EDoxException(QStringLiteral("Valor string inválido para %1: %2").arg(QLatin1String(tipo), texto));
}

// Duplicatas antigas (mesmos códigos; os leitores não lançam).
QString TipoEmissaoToStrPcn(TDoxTipoEmissao valor);
QString TipoAmbienteToStrPcn(TDoxTipoAmbiente valor);
TDoxTipoAmbiente StrToTipoAmbientePcn(bool& ok, const QString& texto);
QString ModalToStrPcn(TModal valor);
TModal StrToModalPcn(bool& ok, const QString& texto);
QString TipoEventoToStrPcn(TDoxTipoEvento valor);
QString TipoEventoToNomePcn(TDoxTipoEvento valor);

// Textos de impressão.
QString ModalToDescricao(TModal valor);
QString UnidMedToDescricao(TUnidMed valor);
QString CSTIcmsToDescricao(TCSTIcms valor);

// As listas de UFs (siglas e códigos IBGE paralelos) são SiglasUF() e
// CodigosIBGEUF() de platform/EstadosBR.h.
