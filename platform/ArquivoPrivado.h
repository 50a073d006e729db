#pragma once
// Arquivos e pastas só do dono (0600 e 0700): os documentos fiscais levam CPF,
// nomes e endereços dos clientes, e o certificado guardado leva a chave.
#include <QFileDevice>
#include <QString>

inline constexpr QFileDevice::Permissions PermissoesArquivoPrivado =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions PermissoesPastaPrivada =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Cria a pasta com as que faltam acima dela; cada pasta criada aqui fica só
// do dono (as que já existiam ficam como estão). false se não foi criada.
bool CriarPastaPrivada(const QString& pasta);

// Grava os bytes no arquivo (criado ou truncado) já só do dono: o arquivo não
// fica um instante legível por outros. "" quando gravou, senão o erro.
QString GravarArquivoPrivado(const QString& arquivo, const QByteArray& dados);

// Acrescenta os bytes ao fim do arquivo (criado quando falta) e o deixa só do
// dono, como os logs do programa (que levam mensagens com dados dos clientes).
// "" quando gravou, senão o erro.
QString AcrescentarArquivoPrivado(const QString& arquivo, const QByteArray& dados);

// Acrescenta ao ".\Erros.log" da pasta do programa uma linha com a data, a
// origem e o texto (as quebras de linha viram espaços): o detalhe técnico de
// uma falha que o usuário lê em palavras dele. Nunca lança.
void RegistraErrosLog(const QString& origem, const QString& texto);
