#pragma once
// Operações da ponte sobre um CT-e gravado: o componente do CT-e de uma
// chamada, a impressão do DACTE preparada para a ponte, a conferência antes
// da transmissão, a montagem do documento do motor pela linha do banco, a
// transmissão, os eventos e a consulta.
#include "issuing/cte/dbo.cte_retorno.h"
#include "platform/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class ICT;
namespace cte {
class TDoxCTe;
class TDoxCTeDACTeRL;
} // namespace cte

// O CT-e do ID; nulo, com "CT-e não encontrado." na mensagem, quando não existe.
std::shared_ptr<ICT> CarregaCTe(int id, QString& mensagem);

// Componente do CT-e configurado para o modelo, sem gravar arquivos por
// conta própria (consultas, eventos e e-mail).
std::unique_ptr<cte::TDoxCTe> NovoComponenteCTe(int modelo);

// Preparo do DACTE: logo configurado (quando o arquivo existe), margens de
// 7 mm, A4 retrato e a linha de crédito das impressões.
void ConfiguraDACTE(cte::TDoxCTeDACTeRL& dacte);

// Linhas filhas do CT-e lidas para a conferência e a montagem, na ordem em
// que foram gravadas.
struct TFilhosCTe {
    struct TComp {
        QString XNOME;
        Currency VCOMP;
    };
    struct TCarga {
        int CUNID = 0;
        QString TPMED;
        Currency QCARGA;
    };
    struct TDoc {
        int TIPO = 0;
        QString CHAVE, PIN;
        QDate DPREV;
    };
    struct TDocAnt {
        QString EMIT_CNPJCPF, EMIT_IE, EMIT_UF, EMIT_XNOME;
        int TIPO = 0, TPDOC = 0;
        QString CHCTE, SERIE, SUBSER, NDOC;
        QDate DEMI;
    };
    std::vector<TComp> Componentes;
    std::vector<TCarga> Cargas;
    std::vector<TDoc> Documentos;
    std::vector<TDocAnt> Anteriores;
};
// As quatro listas do CT-e numa leitura só.
TFilhosCTe LeFilhosCTe(int id);

// Conferência antes da transmissão: todas as regras quebradas, uma linha
// cada, em mensagem; true quando nenhuma. Não muda nada no banco.
bool ValidaCTe(const ICT& ct, const TFilhosCTe& filhos, QString& mensagem);
bool ValidaCTe(const ICT& ct, QString& mensagem);

// Acrescenta aos conhecimentos do componente (já configurado para o modelo)
// o documento do CT-e gravado, com a emissão dada. Montar a mesma linha duas
// vezes com a mesma emissão dá a mesma chave e o mesmo conteúdo.
void MontaCTe(cte::TDoxCTe& componente, const ICT& ct, const TFilhosCTe& filhos, const QDateTime& emissao);
void MontaCTe(cte::TDoxCTe& componente, const ICT& ct, const QDateTime& emissao);

// Depois da consulta: grava os cancelamentos e cartas de correção que a SEFAZ
// trouxe e o CT-e ainda não tem (pelo tipo e pela sequência); conta em
// ignorados os eventos de tipos que o sistema não registra. Devolve quantos
// foram gravados.
int RegistraEventosConsultaCTe(cte::TDoxCTe& componente, int id, const QString& chave, int tpAmb, int& ignorados);
